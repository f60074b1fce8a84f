-- Wells served by instrument NB123/T-1: a register with one name given twice, construction
-- records with and without runs, and maintenance results of other instruments beside them.
INSERT INTO WellInformation (WELLNameSource, WELLName, stats, CreateTableTime, Operator, service_type) VALUES
  ('W-runs', 'W_RUNS', 1, '2024-01-01 00:00:00', 'register op', 0),
  ('W-norec', 'W_NOREC', 1, '2024-01-02 00:00:00', 'op of norec', 0),
  ('W-twice', 'W_TWICE_NEW', 1, '2024-01-05 00:00:00', 'newer op', 0),
  ('W-twice', 'W_TWICE_OLD', 1, '2024-01-03 00:00:00', 'older op', 0),
  ('W-empty', 'W_EMPTY', 1, '2024-01-04 00:00:00', 'op of empty', 0);
INSERT INTO analysis_es (wellname, data) VALUES
  ('W-runs', '{"Drilling_data":[{"Drilling_num":"1","Servicer":"first"},{"Drilling_num":"3","Servicer":"third a"}]}'),
  ('W-runs', '{"Drilling_data":[{},{},{"Drilling_num":"3","Servicer":"third b"}]}'),
  ('W-empty', '{"Drilling_data":[{"Drilling_num":"2","Servicer":""}]}'),
  ('W-twice', '{"Drilling_data":[]}');
INSERT INTO analysis_result_mss (wellname, series, instrument_id, saveTime, workTime, totalWorkTime, total_footage, if_available) VALUES
  ('W-runs', 'NB123', 'T-1', '2024-02-05 00:00:00', '10', '100', 0.005, 0),
  ('W-norec', 'NB123', 'T-1', '2024-02-04 00:00:00', '20', '120', 1234.567, 0),
  ('W-twice', 'NB123', 'T-1', '2024-02-03 00:00:00', '30', '150', 2.5, 0),
  ('W-empty', 'NB123', 'T-1', '2024-02-02 00:00:00', '40', '190', 7, 0),
  ('W-unknown', 'NB123', 'T-1', '2024-02-01 00:00:00', '50', '240', -1.125, 0),
  ('W-runs', 'NB123', 'T-1', '2024-02-06 00:00:00', '60', '300', 1, 1),
  ('W-runs', 'NB123', 'T-1', '2024-02-07 00:00:00', '70', '370', 1, NULL),
  ('W-runs', 'NB12', 'T-1', '2024-02-08 00:00:00', '80', '450', 1, 0),
  ('W-runs', 'NB123', 'T-2', '2024-02-09 00:00:00', '90', '540', 1, 0),
  ('W-runs', 'NB123', 'T-1', '2024-01-31 00:00:00', NULL, '540', 1, 0);
