-- Instrument authorizations and their mirrored rows, with places of use for most of them.
INSERT INTO AUTHINFO ([6500], [6501], [6502], [6503], [6504], [6505], [6506], [6507], [6508], [6509], [6510], [6511], [6512]) VALUES
  ('NB2301', 'NB-0001', '2024-01-15 10:00:00', '2025-01-15 10:00:00', 86, '中国', '114.30', '30.59', 1, '0', 'authadmin', '张工', '首次授权'),
  ('NB2301', 'NB-0002', '2024-02-20 09:30:00', '2025-02-20 09:30:00', 86, '中国', '0', '0', 2, '3', 'authadmin', '李工', '续期'),
  ('RS2210', 'RS-0107', '2024-03-07 09:05:01', '2025-03-08 09:05:01', 971, 'UAE', '54.37', '24.45', 1, '1', 'admin', 'Omar', 'export');
INSERT INTO analysis_result_authorize (ID, series, instrument_id, auth_date, expire_date, longitude, latitude, auth_mark, authorizer, report_longitude, report_latitude, wellname, x, y) VALUES
  (1, 'NB2301', 'NB-0001', '2024-01-15 10:00:00', '2025-01-15 10:00:00', '114.30', '30.59', 0, 'authadmin', '114.3052', '30.5928', '演示井1', '3385621.4', '512345.25'),
  (2, 'NB2301', 'NB-0002', '2024-02-20 09:30:00', '2025-02-20 09:30:00', '0', '0', 3, 'authadmin', '108.9402', '34.3416', '演示井2', '3801234.5', '421987.75'),
  (3, 'RS2210', 'RS-0107', '2024-03-07 09:05:01', '2025-03-08 09:05:01', '54.37', '24.45', 1, 'admin', NULL, NULL, NULL, NULL, NULL);
