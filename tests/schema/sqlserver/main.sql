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
-- Engineering-service records: one JSON document per row, by the well's user-facing name.
CREATE TABLE analysis_result_engineerin_service (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    wellname NVARCHAR(100),
    data NVARCHAR(4000)
);
-- Battery runs of each well.
CREATE TABLE analysis_battery_well (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    wellname NVARCHAR(100),
    b_code NVARCHAR(100)
);
-- Totals of each battery.
CREATE TABLE analysis_battery (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    battery_code NVARCHAR(100),
    use_t FLOAT
);
-- Test types of each well, a bit mask per row.
CREATE TABLE well_type_t (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    well_name NVARCHAR(100),
    well_type INT,
    if_available INT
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
