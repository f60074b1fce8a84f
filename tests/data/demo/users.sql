-- Demo accounts, one per kind of role; the passwords are listed in README.md. Their hashes have the
-- current parameters, as every account has after its first login, so that a check costs one hash.
INSERT INTO userinfo (username, password, role, department, cnt, login_time) VALUES
  ('admin', '$argon2id$v=19$m=19456,t=2,p=1$AOS4QKJMEDJtyPpByQDQlw$btpjN9KDI94cunB/2UXGN+dxPnBDx/r2ngmMBMW+gOw', '系统管理员', '信息部', NULL, NULL),
  ('authadmin', '$argon2id$v=19$m=19456,t=2,p=1$/fsJdV7mfC45vzf1cWP5cQ$DTKDeNBIz+2nu7h+vTVGNKoi1cihDeLiWdpZbk3c6zc', '授权管理员', '信息部', NULL, NULL),
  ('manager', '$argon2id$v=19$m=19456,t=2,p=1$6k37Ayj78QTGFFCqsSzPjg$3LOWv73fxig/M0aut7Il2j5Xd/7ODlxs2s49UZBbghM', '部门经理', '技术部', 3, '2024-03-07 09:05:01'),
  ('engineer', '$argon2id$v=19$m=19456,t=2,p=1$+AKzUgDqANYqQiul/RgkKw$tadT9dOvQhIXmLiX+hPza4e1HajzQ8S0qISWpMzeTZQ', '区域工程师', '维保部', NULL, NULL),
  ('visitor', '$argon2id$v=19$m=19456,t=2,p=1$C+iOrCpoAnHBnKjAPSSjkA$mKCVNXizpecOedg4TJb19uBKlwfslrPueXGi+zRIuQE', '访客', NULL, NULL, NULL);

INSERT INTO page_setting ([user], data) VALUES
  ('engineer', '{"opuser":"engineer","opuser_uuid":"","r1":"2","r2":"2","r3":"3","r4":true,"r5":""}');
