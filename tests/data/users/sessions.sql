-- Accounts for the session tests. Passwords: alice "pw-alice", vis "pw-vis", 320010 "pw-320010",
-- sys "pw-sys"; legacy still holds its clear text "pw-legacy".
INSERT INTO userinfo (username, password, role, department, cnt, login_time) VALUES
  ('alice', '$argon2id$v=19$m=65536,t=2,p=1$nESRz43nCn1jfsI2+zPuow$bu6/l3mOKM5pze2HGcYBkOHml60ztONamPzIzoBOEQQ', '部门经理', '维保部', 4, '2024-03-07 09:05:01'),
  ('vis', '$argon2id$v=19$m=65536,t=2,p=1$809Tq8839ztV5yH2TYxkug$byX6aMs3AK1wiCyLC4CuQW3IjzxMVAmO4pIS7yO7X2w', '访客', NULL, NULL, NULL),
  ('320010', '$argon2id$v=19$m=65536,t=2,p=1$iOODH2v8Eg/1wRFfUAwRSQ$aEN094h6GufAXEXaTiPdriT/5WKovuiD30zp/h3mdZs', '项目成员', ' 维保部', NULL, NULL),
  ('sys', '$argon2id$v=19$m=65536,t=2,p=1$nBNoeWf4SBuZpMAHGNG8fA$qfBtiveOkIH9LyOSdyjOO+jOfI8G4tQqOHJnqHMH1bQ', '系统管理员', '维保事业部', NULL, NULL),
  ('legacy', 'pw-legacy', '外包人员', NULL, NULL, NULL);

INSERT INTO page_setting ("user", data) VALUES
  ('kept', '{"opuser":"someone-else","opuser_uuid":"leaked","r1":"2","r2":"1","r3":"3","r4":true,"r5":"x"}'),
  ('broken', NULL);
