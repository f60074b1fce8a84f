-- Instrument authorization records; the columns are named by numbers.
CREATE TABLE AUTHINFO (ID INT IDENTITY(1,1) PRIMARY KEY, [6500] NVARCHAR(100), [6501] NVARCHAR(100), [6502] DATETIME, [6503] DATETIME, [6504] INT, [6505] NVARCHAR(100), [6506] NVARCHAR(50), [6507] NVARCHAR(50), [6508] INT, [6509] NVARCHAR(50), [6510] NVARCHAR(100), [6511] NVARCHAR(100), [6512] NVARCHAR(500));
-- Authorizations mirrored from AUTHINFO beside the place of use that another program fills in.
CREATE TABLE analysis_result_authorize (ID INT NOT NULL PRIMARY KEY, series NVARCHAR(100), instrument_id NVARCHAR(100), auth_date DATETIME, expire_date DATETIME, longitude NVARCHAR(50), latitude NVARCHAR(50), auth_mark INT, authorizer NVARCHAR(100), report_longitude NVARCHAR(50) NULL, report_latitude NVARCHAR(50) NULL, wellname NVARCHAR(100) NULL, x NVARCHAR(50) NULL, y NVARCHAR(50) NULL);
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
