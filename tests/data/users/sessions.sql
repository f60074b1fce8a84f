-- Accounts for the session tests. Passwords: alice "pw-alice", vis "pw-vis", 320010 "pw-320010",
-- sys "pw-sys"; legacy still holds its clear text "pw-legacy". The hashes have the current
-- parameters, as after a first login, but for sys: its hash keeps the older 64 MiB ones, so that
-- checks here pay for two parameter sets until sys logs in.
INSERT INTO userinfo (username, password, role, department, cnt, login_time) VALUES
  ('alice', '$argon2id$v=19$m=19456,t=2,p=1$IdgGZ9lZTnwQnZ0se3+Fsw$2pkqNx368+bxt5YomQIfg7qTZlyjvPUAfpwaRDA/G3Q', '部门经理', '维保部', 4, '2024-03-07 09:05:01'),
  ('vis', '$argon2id$v=19$m=19456,t=2,p=1$STlE2eQJVEak6sA4u8fuog$PKiOM9xZKA6KwEFVL08+ZBQAA6yVyKQvV9+TIqB60ag', '访客', NULL, NULL, NULL),
  ('320010', '$argon2id$v=19$m=19456,t=2,p=1$x0lifJXoeWHZHTpMwKiIwQ$2wi1bfd9LuR3H3L3gP8GI6TablM0rX4sGmsgNiasZnU', '项目成员', ' 维保部', NULL, NULL),
  ('sys', '$argon2id$v=19$m=65536,t=2,p=1$nBNoeWf4SBuZpMAHGNG8fA$qfBtiveOkIH9LyOSdyjOO+jOfI8G4tQqOHJnqHMH1bQ', '系统管理员', '维保事业部', NULL, NULL),
  ('legacy', 'pw-legacy', '外包人员', NULL, NULL, NULL);

INSERT INTO page_setting ("user", data) VALUES
  ('kept', '{"opuser":"someone-else","opuser_uuid":"leaked","r1":"2","r2":"1","r3":"3","r4":true,"r5":"x"}'),
  ('broken', NULL);
