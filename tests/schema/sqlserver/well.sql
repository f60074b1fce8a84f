-- One well's database in T-SQL, the same tables as ../well.sql. The 32-bit readings are REAL (4 bytes).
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
-- Engineering-service readings: [6752] the time; depth, inclination and temperature; drilling values.
CREATE TABLE ENGINEERSERVICES (
    ID INT IDENTITY(1,1) PRIMARY KEY,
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
-- Site records: [5209] to [5212] mud density, viscosity, flow rate and sand content; [5219] the time.
CREATE TABLE EQUIPMENTRECORDS (
    ID INT IDENTITY(1,1) PRIMARY KEY,
    [5209] REAL,
    [5210] REAL,
    [5211] REAL,
    [5212] REAL,
    [5219] NVARCHAR(50)
);
