-- One well's database in SQL Server's DDL, twins of tests/schema/well.sql. The 32-bit readings are REAL (4 bytes).
-- Decoded measurements.
CREATE TABLE DECODETABLE (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    [4301] NVARCHAR(50),
    [4303] REAL,
    [4304] DATETIME,
    [4305] INT,
    [4306] FLOAT,
    [4307] REAL,
    [4311] INT
);
-- The time order of the paged, counted and exported reads, ties broken by the other columns.
CREATE INDEX IX_DECODETABLE_TIME ON DECODETABLE ([4304], [4301], [4303], [4305], [4306], [4307], [4311]);
CREATE TABLE ENGINEERSERVICES (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    [6756] NVARCHAR(50),
    [6757] NVARCHAR(50),
    [6752] DATETIME,
    [6775] FLOAT,
    [6776] FLOAT,
    [6777] FLOAT,
    [6778] FLOAT,
    [6779] NVARCHAR(50),
    [6780] FLOAT,
    [6781] INT,
    [6782] NVARCHAR(50)
);
CREATE TABLE EQUIPMENTRECORDS (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    [5202] NVARCHAR(50),
    [5203] NVARCHAR(50),
    [5205] NVARCHAR(50),
    [5213] NVARCHAR(200),
    [5209] REAL,
    [5210] REAL,
    [5211] REAL,
    [5212] REAL,
    [5219] NVARCHAR(50),
    [5200] NVARCHAR(50),
    [5204] NVARCHAR(200)
);
-- The time order of the battery collector's reads of the construction log.
CREATE INDEX IX_EQUIPMENTRECORDS_TIME ON EQUIPMENTRECORDS ([5219]);
CREATE TABLE PUMPSTATUS (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    [6823] DATETIME,
    [6824] NVARCHAR(50)
);
CREATE TABLE WELLBASETABLE (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    [1006] NVARCHAR(50),
    [1007] NVARCHAR(50),
    [1008] NVARCHAR(50),
    [1009] NVARCHAR(50)
);
