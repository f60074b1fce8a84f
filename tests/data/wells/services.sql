-- Engineering-service records of the register's wells (with register.sql).
--   well-25: one record without personnel, one with (key in other letter case): served
--   well-24: a record that is not JSON: not served
--   well-23: OpUser null, and an array document: not served
--   well-22: OpUser a number, then a record with personnel whose other members do not fit: served
INSERT INTO analysis_result_engineerin_service (wellname, data) VALUES ('well-25', '{"OpUser":""}');
INSERT INTO analysis_result_engineerin_service (wellname, data) VALUES ('well-25', '{"opuser":"Zhang San"}');
INSERT INTO analysis_result_engineerin_service (wellname, data) VALUES ('well-24', 'not json');
INSERT INTO analysis_result_engineerin_service (wellname, data) VALUES ('well-23', '{"OpUser":null}');
INSERT INTO analysis_result_engineerin_service (wellname, data) VALUES ('well-23', '[{"OpUser":"x"}]');
INSERT INTO analysis_result_engineerin_service (wellname, data) VALUES ('well-22', '{"OpUser":7}');
INSERT INTO analysis_result_engineerin_service (wellname, data) VALUES ('well-22', '{"Servicer":5,"OpUser":"Li"}');
