-- The main database: the tables and columns the server reads and writes.
CREATE TABLE WellInformation (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    WELLNameSource NVARCHAR(100),
    WELLName NVARCHAR(100)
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
