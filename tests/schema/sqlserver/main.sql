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
