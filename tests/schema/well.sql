-- One well's database. The decoded measurement columns join with the measurement views.
CREATE TABLE DECODETABLE (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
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
-- Engineering-service readings: [6752] the time; depth, inclination and temperature; drilling values.
-- [6756], [6757] the reported coordinates.
CREATE TABLE ENGINEERSERVICES (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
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
-- Site records: [5209] to [5212] mud density, viscosity, flow rate and sand content; [5219] the time.
-- [5202] crew member, [5203] work state, [5205] run number.
-- [5213] the tool combination; [5200] the well's name and [5204] a note of the construction log.
CREATE TABLE EQUIPMENTRECORDS (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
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
-- Pump events: [6823] the time, [6824] the pump state ("0" stopped, "1" started).
CREATE TABLE PUMPSTATUS (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    [6823] DATETIME,
    [6824] NVARCHAR(50)
);
-- Base rows reported by the site: [1008], [1009] the reported longitude and latitude.
CREATE TABLE WELLBASETABLE (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    [1006] NVARCHAR(50),
    [1007] NVARCHAR(50),
    [1008] NVARCHAR(50),
    [1009] NVARCHAR(50)
);
