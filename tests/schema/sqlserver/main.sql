-- The main database in T-SQL: the tables and columns the server reads and writes; the same tables as ../main.sql.
CREATE TABLE WellInformation (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    WELLNameSource NVARCHAR(100),
    WELLName NVARCHAR(100),
    stats INT,
    CreateTableTime DATETIME,
    IPADDR NVARCHAR(50),
    Operator NVARCHAR(100),
    ClOUDACCOUNT NVARCHAR(100),
    service_type INT,
    rt_flag INT,
    es_flag INT,
    dev_flag INT,
    tool_status_warning INT
);

-- Accounts: login name, password hash, role, department, login count and last login time.
CREATE TABLE userinfo (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    username NVARCHAR(100),
    password NVARCHAR(200),
    role NVARCHAR(50),
    department NVARCHAR(100),
    cnt INT,
    login_time NVARCHAR(50)
);

-- Operation history: logins (type 1), account and authorization changes.
CREATE TABLE user_op_history (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    username NVARCHAR(100),
    time NVARCHAR(50),
    op_type INT,
    op_text NVARCHAR(200)
);

-- Display settings, one JSON document per user.
CREATE TABLE page_setting (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    [user] NVARCHAR(100),
    data NVARCHAR(MAX)
);

-- Construction records: JSON documents that the field program stores per well.
CREATE TABLE analysis_es (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    wellname NVARCHAR(100),
    data NTEXT
);

-- Notifications that another program writes, in Chinese and in English.
CREATE TABLE warning (
    warning NVARCHAR(500),
    username NVARCHAR(100),
    uppername NVARCHAR(100)
);
CREATE TABLE warning_en (
    warning NVARCHAR(500),
    username NVARCHAR(100),
    uppername NVARCHAR(100)
);
-- Test types of each well, a bit mask per row.
CREATE TABLE well_type_t (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    well_name NVARCHAR(100),
    well_type INT,
    if_available INT,
    well_create_time DATETIME,
    ClOUDACCOUNT NVARCHAR(100)
);
CREATE TABLE mt_analysis_result (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    series_num NVARCHAR(100),
    instrument_id NVARCHAR(100),
    work_time NVARCHAR(50),
    repair_cnt NVARCHAR(50),
    save_time DATETIME,
    total_worktime NVARCHAR(50),
    if_available INT
);
-- Time an instrument worked in a well within a temperature interval ("lower~upper" in whole ℃).
CREATE TABLE temp_analysis_result (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    wellname NVARCHAR(100),
    series_num NVARCHAR(100),
    instrument_id NVARCHAR(100),
    temp_section NVARCHAR(50),
    work_time NVARCHAR(50),
    bt NVARCHAR(50),
    seconds INT,
    if_available INT,
    ClOUDACCOUNT NVARCHAR(100)
);
-- Working hours of each evaluated well; every time is a text "YYYY-MM-DD hh:mm:ss" or empty.
CREATE TABLE analysis_result_mh (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    wellname NVARCHAR(100),
    wellCreateTime NVARCHAR(50),
    welloper NVARCHAR(100),
    state NVARCHAR(50),
    wellBeginTime NVARCHAR(50),
    wellEndTime NVARCHAR(50),
    wellWorkTime NVARCHAR(50),
    if_available INT,
    service_type INT,
    ClOUDACCOUNT NVARCHAR(100)
);
-- The main database's tables in SQL Server's DDL, twins of tests/schema/main.sql.
CREATE TABLE WORKHOURS (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    [6841] NVARCHAR(100),
    [6844] INT,
    [6845] NVARCHAR(100),
    [6846] NVARCHAR(50),
    [6847] NVARCHAR(50),
    [6848] NVARCHAR(50),
    [6849] NVARCHAR(50),
    [6850] NVARCHAR(10)
);
CREATE TABLE UPLOADFILES (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    [6831] NVARCHAR(100),
    [6834] NVARCHAR(260),
    [6835] NVARCHAR(500)
);
-- Instrument authorization records; the columns are named by numbers.
CREATE TABLE AUTHINFO (ID INT IDENTITY(1,1) PRIMARY KEY, [6500] NVARCHAR(100), [6501] NVARCHAR(100), [6502] DATETIME, [6503] DATETIME, [6504] INT, [6505] NVARCHAR(100), [6506] NVARCHAR(50), [6507] NVARCHAR(50), [6508] INT, [6509] NVARCHAR(50), [6510] NVARCHAR(100), [6511] NVARCHAR(100), [6512] NVARCHAR(500));
-- Authorizations mirrored from AUTHINFO beside the place of use that another program fills in.
CREATE TABLE analysis_result_authorize (ID INT NOT NULL PRIMARY KEY, series NVARCHAR(100), instrument_id NVARCHAR(100), auth_date DATETIME, expire_date DATETIME, longitude NVARCHAR(50), latitude NVARCHAR(50), auth_mark INT, authorizer NVARCHAR(100), report_longitude NVARCHAR(50) NULL, report_latitude NVARCHAR(50) NULL, wellname NVARCHAR(100) NULL, x NVARCHAR(50) NULL, y NVARCHAR(50) NULL);
-- Instrument life-cycle registers: repair records, note records and firmware-version records.
CREATE TABLE life_cycle_manager (ID INT IDENTITY(1,1) PRIMARY KEY, sid NVARCHAR(100), iid NVARCHAR(100), repair_cnt INT, repair_level INT, repair_context NVARCHAR(1000), [time] DATETIME, [user] NVARCHAR(100));
CREATE TABLE life_cycle_manager_ex (ID INT IDENTITY(1,1) PRIMARY KEY, sid NVARCHAR(100), iid NVARCHAR(100), note NVARCHAR(1000), [time] DATETIME, op_user NVARCHAR(100));
CREATE TABLE life_cycle_manager_device (ID INT IDENTITY(1,1) PRIMARY KEY, sid NVARCHAR(100), iid NVARCHAR(100), ver NVARCHAR(100), op_user NVARCHAR(100), op_time DATETIME, if_warning INT DEFAULT 0);
-- Maintenance results that the analysis job stores per instrument and well run.
CREATE TABLE analysis_result_mss (ID INT IDENTITY(1,1) PRIMARY KEY, wellname NVARCHAR(100), series NVARCHAR(100), instrument_id NVARCHAR(100), saveTime DATETIME, ver NVARCHAR(50), lastVer NVARCHAR(50), workTime NVARCHAR(50), totalWorkTime NVARCHAR(50), state NVARCHAR(50), repairCnt NVARCHAR(50), total_footage REAL, if_available INT, service_type INT, ClOUDACCOUNT NVARCHAR(100));
CREATE TABLE analysis_result_warning (ID INT IDENTITY(1,1) PRIMARY KEY, wellname NVARCHAR(100), series NVARCHAR(100), instrument_id NVARCHAR(100), grade INT, type INT, warning_time INT, special NVARCHAR(200), is_invalid INT, dev_name NVARCHAR(100), default_warning_time INT, ver NVARCHAR(50), lst_ver NVARCHAR(50));
-- The main database on SQL Server (the T-SQL test pass): the same tables as ../main.sql.
-- One statement per table, each ending with ";" at the end of a line.

-- Series-merge settings of each user: MTBF merges and fault-rate merges.
CREATE TABLE user_ms_setting (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    [user] NVARCHAR(100),
    old_series_num NVARCHAR(1000),
    new_series_num NVARCHAR(100)
);
CREATE TABLE user_fr_setting (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    [user] NVARCHAR(100),
    old_series_num NVARCHAR(1000),
    new_series_num NVARCHAR(100)
);

-- Failure statistics per instrument series that the analysis job writes.
CREATE TABLE mtbf_analysis_result (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    series_num NVARCHAR(100),
    fault_cnt INT,
    total_worktime INT,
    mf INT,
    if_available INT
);
CREATE TABLE fault_rate_analysis_result (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    series_num NVARCHAR(100),
    fault_cnt INT,
    depth NVARCHAR(50),
    fault_rate FLOAT
);

-- Battery runs of each well: collector rows (op_flag 0), user rows (1) and removal marks (2).
CREATE TABLE analysis_battery_well (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    wellname NVARCHAR(100),
    sid NVARCHAR(100),
    iid NVARCHAR(100),
    b_code NVARCHAR(100),
    bt NVARCHAR(50),
    et NVARCHAR(50),
    use_t REAL,
    op_flag INT,
    ClOUDACCOUNT NVARCHAR(100),
    service_type INT,
    b_life REAL
);
-- A well's runs: the collector's rows and marks of one well, and a well's battery codes.
CREATE INDEX IX_analysis_battery_well_wellname ON analysis_battery_well (wellname, op_flag);
-- Totals of each battery, rebuilt from the runs.
CREATE TABLE analysis_battery (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    battery_sid NVARCHAR(100),
    battery_code NVARCHAR(100),
    use_t REAL,
    remaining_t REAL,
    b_life NVARCHAR(50)
);
-- The totals of a battery code.
CREATE INDEX IX_analysis_battery_code ON analysis_battery (battery_code);
-- Rated life in hours of battery codes, as users typed it.
CREATE TABLE battery_life (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    b_code NVARCHAR(100),
    b_life NVARCHAR(50)
);
-- Which battery belongs to which instrument.
CREATE TABLE battery_base (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    b_id NVARCHAR(100),
    b_code NVARCHAR(100),
    sid NVARCHAR(100),
    iid NVARCHAR(100)
);
-- Battery changes that the field program records.
CREATE TABLE BATTERYRECORD (
    [6700] NVARCHAR(100),
    [6703] DATETIME,
    [6704] NVARCHAR(100),
    [6705] NVARCHAR(100),
    [6707] NVARCHAR(100),
    [6711] NVARCHAR(100)
);
-- Engineering-service records: one JSON document per row, by the well's user-facing name.
CREATE TABLE analysis_result_engineerin_service (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    wellname NVARCHAR(100),
    create_time DATETIME,
    data NVARCHAR(4000),
    ClOUDACCOUNT NVARCHAR(100)
);
CREATE TABLE EQUIPMENTASSETS (ID INT IDENTITY(1,1) PRIMARY KEY, [6800] NVARCHAR(100), [6802] INT DEFAULT 0, [6803] NVARCHAR(100), [6804] NVARCHAR(100), [6805] NVARCHAR(100), [6806] NVARCHAR(50), [6807] NVARCHAR(50), [6808] NVARCHAR(50), [6809] NVARCHAR(50), [6810] NVARCHAR(50), [6811] NVARCHAR(100), [6812] NVARCHAR(200), [6813] NVARCHAR(100), [6820] NVARCHAR(10));
CREATE TABLE analysis_tool_warning (ID INT IDENTITY(1,1) PRIMARY KEY, [time] DATETIME, err_level NVARCHAR(50), context NVARCHAR(1000), context_en NVARCHAR(1000), wellname NVARCHAR(100));
