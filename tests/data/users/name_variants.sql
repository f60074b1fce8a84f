-- Accounts whose names the database may or may not tell apart from other spellings. Passwords:
-- "pw-" followed by the name (pw-casey, pw-Casey, pw-kate, pw-fitz, pw-sofia for σοφιασ).
INSERT INTO userinfo (username, password, role, department, cnt, login_time) VALUES
  ('casey', '$argon2id$v=19$m=19456,t=2,p=1$S/6YIfjPZ8aOri3Yv89QpQ$DQ1HqaZAfJ3RSvMGMB5qqCdyZsB6G9RGCLlNNUmdcfQ', '部门成员', NULL, 0, NULL),
  ('Casey', '$argon2id$v=19$m=19456,t=2,p=1$qsdg+OWi3lz7J3xwjQkeEA$sGYtH30uoCN8fMA58Uh8LkkVMfG3z+Pzd79zpStjB1Y', '部门成员', NULL, 0, NULL),
  ('kate', '$argon2id$v=19$m=19456,t=2,p=1$8VSGyyqQ6U3TD5jpDjnx8w$9i8TmDbr8yL9ilgI2zN3taO/xBzjbmHKikrSFrv7qqs', '部门成员', NULL, 0, NULL),
  ('fitz', '$argon2id$v=19$m=19456,t=2,p=1$8YBONrtUtFVU2nj4wWEHsA$CyH/n8QWIpzR8mr9G1v8+XPeOXpyHDXBgC45okfsiTA', '部门成员', NULL, 0, NULL),
  ('σοφιασ', '$argon2id$v=19$m=19456,t=2,p=1$aKVehbaY9ibf/4T6QeJ6uQ$qiMCn4p8PLtWPIGVvjIhALKsKe/6iZS4n/fiFKgLBuc', '部门成员', NULL, 0, NULL);
