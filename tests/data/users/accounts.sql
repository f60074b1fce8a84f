-- Twelve accounts; u02 has a stored count of 5 and three logins in the history, u03 has no count.
INSERT INTO userinfo (username, password, role, department, cnt, login_time) VALUES
    ('u01', 'p01', '系统管理员', '总部', 1, '2024-03-01 08:00:00'),
    ('u02', 'p02', '部门经理', NULL, 5, NULL),
    ('u03', 'p03', '访客', '', NULL, NULL),
    ('u04', 'p04', '部门成员', '维保部', 7, '2024-03-02 08:00:00'),
    ('u05', 'p05', '访客', '', 0, NULL),
    ('u06', 'p06', '访客', '', 0, NULL),
    ('u07', 'p07', '访客', '', 0, NULL),
    ('u08', 'p08', '访客', '', 0, NULL),
    ('u09', 'p09', '访客', '', 0, NULL),
    ('u10', 'p10', '访客', '', 0, NULL),
    ('u11', 'p11', '访客', '', 0, NULL),
    ('u12', 'p12', '访客', '', 0, NULL);
INSERT INTO user_op_history (username, time, op_type, op_text) VALUES
    ('u02', '2024-03-01 09:00:00', 1, '登录云平台系统'),
    ('u02', '2024-03-02 09:00:00', 1, '登录云平台系统'),
    ('u02', '2024-03-03 09:00:00', 1, '登录云平台系统'),
    ('u04', '2024-03-03 10:00:00', 2, '修改授权');
