-- The main database: the tables and columns the server reads and writes.
CREATE TABLE WellInformation (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    WELLNameSource NVARCHAR(100),
    WELLName NVARCHAR(100)
);

-- Accounts: login name, password hash, role, department, login count and last login time.
CREATE TABLE userinfo (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    username NVARCHAR(100),
    password NVARCHAR(200),
    role NVARCHAR(50),
    department NVARCHAR(100),
    cnt INTEGER,
    login_time NVARCHAR(50)
);

-- Operation history: logins (type 1), account and authorization changes.
CREATE TABLE user_op_history (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    username NVARCHAR(100),
    time NVARCHAR(50),
    op_type INTEGER,
    op_text NVARCHAR(200)
);

-- Display settings, one JSON document per user.
CREATE TABLE page_setting (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    "user" NVARCHAR(100),
    data TEXT
);
