-- Accounts for the battery record writers: the maintenance department may write at any level,
-- the system administrator in any department, nobody else.
INSERT INTO userinfo (username, password, role, department, cnt, login_time) VALUES
  ('mgr_wb', 'x', '部门经理', '维保部', 1, '2024-07-01 08:00:00'),
  ('mgr_rd', 'x', '部门经理', '研发部', 1, '2024-07-01 08:00:00'),
  ('admin_rd', 'x', '系统管理员', '研发部', 1, '2024-07-01 08:00:00'),
  ('member_wb', 'x', '部门成员', '维保部', 1, '2024-07-01 08:00:00'),
  ('near_wb', 'x', '部门经理', '维保部 ', 1, '2024-07-01 08:00:00');
