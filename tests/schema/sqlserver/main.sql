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
