-- Demo accounts, one per kind of role; the passwords are listed in README.md.
INSERT INTO userinfo (username, password, role, department, cnt, login_time) VALUES
  ('admin', '$argon2id$v=19$m=65536,t=2,p=1$JQmJcYV4n3HW0l4A+YtaHw$hh0lKn6vevvMpGq9dnabB4sQ5gZjmOu2id2a/oHDwks', '系统管理员', '信息部', NULL, NULL),
  ('authadmin', '$argon2id$v=19$m=65536,t=2,p=1$OTDNaBokDTlUpFjPYj0s/A$E2KaF6cBOTxhTgbEFmEecMrF44fry2Ehu+gqBsoNtQ4', '授权管理员', '信息部', NULL, NULL),
  ('manager', '$argon2id$v=19$m=65536,t=2,p=1$r9qXp5GySHCPbWraiWTCTA$mHvNNdDfNm9WDoinWYqw7QjlOwWGTg9yK7/RjhBArb0', '部门经理', '技术部', 3, '2024-03-07 09:05:01'),
  ('engineer', '$argon2id$v=19$m=65536,t=2,p=1$rxMQ0+W71QBhnsiC5jBXZg$yiUqPoVJ3ycvx5HmaTTpw07lmlwKAMk5WeZjTpJmApk', '区域工程师', '维保部', NULL, NULL),
  ('visitor', '$argon2id$v=19$m=65536,t=2,p=1$SxVKHbXwYQZcvY4LGLUzWQ$dZWDyaSl37rUMw8oNkJTM2IMavtFnvcQlGbhHXDusuA', '访客', NULL, NULL, NULL);

INSERT INTO page_setting ([user], data) VALUES
  ('engineer', '{"opuser":"engineer","opuser_uuid":"","r1":"2","r2":"2","r3":"3","r4":true,"r5":""}');
