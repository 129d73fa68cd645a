-- One clock for every fiscal moment. The notes' moments (nfce.DataEmissao, DhCont,
-- DataAutorizacao; nfce_evento and nfce_inutilizacao DataRegistro) are UTC, taken from
-- UTC_TIMESTAMP() or from the state's answer; the program writes them in the shop's legal zone
-- (QTimeZone, src/fiscal/FusoHorario.cpp) where a document or a person reads them. The server's
-- zone tables are usually empty (CONVERT_TZ gives NULL), so the months and days the server counts
-- (the accountant's month, the notes' report, the voiding's year) use the zone's offset kept in
-- fuso_horario, the same zones as the program's table (a test compares them).

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

-- Legal time per state (CodMunicipio '') and the municipalities that keep another one.
-- Minutos: offset from UTC (Brazil keeps no daylight saving since 2019).
CREATE TABLE IF NOT EXISTS fuso_horario (
    UF CHAR(2) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    CodMunicipio VARCHAR(7) CHARACTER SET ascii COLLATE ascii_bin NOT NULL DEFAULT '',
    Zona VARCHAR(40) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    Minutos SMALLINT NOT NULL,
    PRIMARY KEY (UF, CodMunicipio)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

INSERT INTO fuso_horario (UF, CodMunicipio, Zona, Minutos) VALUES
    ('AC', '', 'America/Rio_Branco', -300), ('AL', '', 'America/Maceio', -180),
    ('AM', '', 'America/Manaus', -240),     ('AP', '', 'America/Belem', -180),
    ('BA', '', 'America/Bahia', -180),      ('CE', '', 'America/Fortaleza', -180),
    ('DF', '', 'America/Sao_Paulo', -180),  ('ES', '', 'America/Sao_Paulo', -180),
    ('GO', '', 'America/Sao_Paulo', -180),  ('MA', '', 'America/Fortaleza', -180),
    ('MG', '', 'America/Sao_Paulo', -180),  ('MS', '', 'America/Campo_Grande', -240),
    ('MT', '', 'America/Cuiaba', -240),     ('PA', '', 'America/Belem', -180),
    ('PB', '', 'America/Fortaleza', -180),  ('PE', '', 'America/Recife', -180),
    ('PI', '', 'America/Fortaleza', -180),  ('PR', '', 'America/Sao_Paulo', -180),
    ('RJ', '', 'America/Sao_Paulo', -180),  ('RN', '', 'America/Fortaleza', -180),
    ('RO', '', 'America/Porto_Velho', -240), ('RR', '', 'America/Boa_Vista', -240),
    ('RS', '', 'America/Sao_Paulo', -180),  ('SC', '', 'America/Sao_Paulo', -180),
    ('SE', '', 'America/Maceio', -180),     ('SP', '', 'America/Sao_Paulo', -180),
    ('TO', '', 'America/Araguaina', -180),
    ('PE', '2605459', 'America/Noronha', -120),
    ('AM', '1300060', 'America/Eirunepe', -300), ('AM', '1300201', 'America/Eirunepe', -300),
    ('AM', '1300607', 'America/Eirunepe', -300), ('AM', '1300706', 'America/Eirunepe', -300),
    ('AM', '1301407', 'America/Eirunepe', -300), ('AM', '1301506', 'America/Eirunepe', -300),
    ('AM', '1301654', 'America/Eirunepe', -300), ('AM', '1301803', 'America/Eirunepe', -300),
    ('AM', '1301951', 'America/Eirunepe', -300), ('AM', '1303502', 'America/Eirunepe', -300),
    ('AM', '1303908', 'America/Eirunepe', -300)
ON DUPLICATE KEY UPDATE Zona = VALUES(Zona), Minutos = VALUES(Minutos);

-- The state's clock as its last answer showed it: dhRecbto less the server's UTC clock when the
-- answer was stored. The manager is told at login when it is off by more than 2 minutes.
CREATE TABLE IF NOT EXISTS relogio_sefaz (
    CodEmpresa INT NOT NULL,
    DesvioSegundos INT NOT NULL,
    MedidoEm DATETIME NOT NULL,
    PRIMARY KEY (CodEmpresa),
    CONSTRAINT fk_relogio_sefaz_empresa FOREIGN KEY (CodEmpresa) REFERENCES empresa (CodigoEmpresa)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Whether the notes' moments were converted to UTC (once, by this file).
CREATE TABLE IF NOT EXISTS relogio_migracao (
    Id TINYINT NOT NULL,
    FeitaEm DATETIME NOT NULL,
    PRIMARY KEY (Id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DELIMITER //

-- The company's legal offset from UTC in minutes: its municipality's, else its state's, else
-- Brasília's.
CREATE OR REPLACE FUNCTION fn_FusoMinutos(p_CodEmpresa INT) RETURNS INT
    NOT DETERMINISTIC READS SQL DATA
BEGIN
    DECLARE v_min INT DEFAULT NULL;
    SELECT z.Minutos INTO v_min
      FROM empresa_fiscal f
      JOIN fuso_horario z ON z.UF = f.UF AND z.CodMunicipio IN ('', f.CodMunicipio)
     WHERE f.CodEmpresa = p_CodEmpresa
     ORDER BY z.CodMunicipio DESC
     LIMIT 1;
    RETURN COALESCE(v_min, -180);
END //

-- A UTC moment as the shop's wall clock shows it, and back.
CREATE OR REPLACE FUNCTION fn_NaLoja(p_CodEmpresa INT, p_Utc DATETIME) RETURNS DATETIME
    NOT DETERMINISTIC READS SQL DATA
BEGIN
    RETURN p_Utc + INTERVAL fn_FusoMinutos(p_CodEmpresa) MINUTE;
END //

CREATE OR REPLACE FUNCTION fn_UtcDaLoja(p_CodEmpresa INT, p_Local DATETIME) RETURNS DATETIME
    NOT DETERMINISTIC READS SQL DATA
BEGIN
    RETURN p_Local - INTERVAL fn_FusoMinutos(p_CodEmpresa) MINUTE;
END //

-- The moment of <tag>AAAA-MM-DDThh:mm:ss±hh:mm</tag> in an XML text, in UTC; NULL when absent.
CREATE OR REPLACE FUNCTION fn_XmlMomentoUtc(p_Xml MEDIUMTEXT, p_Tag VARCHAR(20)) RETURNS DATETIME
    DETERMINISTIC NO SQL
BEGIN
    DECLARE v_ini INT DEFAULT LOCATE(CONCAT('<', p_Tag, '>'), COALESCE(p_Xml, ''));
    DECLARE v_txt VARCHAR(40);
    DECLARE v_min INT;
    IF v_ini = 0 THEN
        RETURN NULL;
    END IF;
    SET v_txt = SUBSTRING(p_Xml, v_ini + CHAR_LENGTH(p_Tag) + 2, 25);
    IF v_txt NOT REGEXP '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[-+][0-9]{2}:[0-9]{2}$' THEN
        RETURN NULL;
    END IF;
    SET v_min = (CAST(SUBSTRING(v_txt, 21, 2) AS INT) * 60 + CAST(SUBSTRING(v_txt, 24, 2) AS INT))
                * IF(SUBSTRING(v_txt, 20, 1) = '-', -1, 1);
    RETURN CAST(REPLACE(LEFT(v_txt, 19), 'T', ' ') AS DATETIME) - INTERVAL v_min MINUTE;
END //

-- Once: the moments stored before the one clock become UTC. The note's own XML says best what
-- its moments were (dhEmi, dhCont, dhRecbto with their offsets); without it, DataEmissao was the
-- server's NOW() (its present offset from UTC is taken) and the other moments were the
-- workstation's wall clock (the shop's zone is taken).
DROP PROCEDURE IF EXISTS adm_MigrarRelogioFiscal //
CREATE PROCEDURE adm_MigrarRelogioFiscal()
    MODIFIES SQL DATA
BEGIN
    DECLARE v_servidor INT DEFAULT TIMESTAMPDIFF(MINUTE, UTC_TIMESTAMP(), NOW());
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        ROLLBACK;
        RESIGNAL;
    END;
    START TRANSACTION;
    IF NOT EXISTS (SELECT 1 FROM relogio_migracao WHERE Id = 1 FOR UPDATE) THEN
        UPDATE nfce n
           SET n.DataEmissao = COALESCE(fn_XmlMomentoUtc(n.Xml, 'dhEmi'),
                                        n.DataEmissao - INTERVAL v_servidor MINUTE),
               n.DhCont = IF(n.DhCont IS NULL, NULL,
                             COALESCE(fn_XmlMomentoUtc(n.Xml, 'dhCont'),
                                      fn_UtcDaLoja(n.CodEmpresa, n.DhCont))),
               n.DataAutorizacao = IF(n.DataAutorizacao IS NULL, NULL,
                                      COALESCE(fn_XmlMomentoUtc(n.Xml, 'dhRecbto'),
                                               fn_UtcDaLoja(n.CodEmpresa, n.DataAutorizacao))),
               n.AtualizadoEm = n.AtualizadoEm;
        UPDATE nfce_evento e
           SET e.DataRegistro = COALESCE(fn_XmlMomentoUtc(e.Xml, 'dhRegEvento'),
                                         fn_UtcDaLoja(e.CodEmpresa, e.DataRegistro));
        UPDATE nfce_inutilizacao i
           SET i.DataRegistro = COALESCE(fn_XmlMomentoUtc(i.Xml, 'dhRecbto'),
                                         fn_UtcDaLoja(i.CodEmpresa, i.DataRegistro));
        INSERT INTO relogio_migracao (Id, FeitaEm) VALUES (1, UTC_TIMESTAMP());
    END IF;
    COMMIT;
END //

-- The server's UTC clock, and the company's state and municipality (its legal zone), for the
-- moments the program writes (dhCont, dhEvento).
DROP PROCEDURE IF EXISTS SP_RelogioFiscal //
CREATE PROCEDURE SP_RelogioFiscal(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    SELECT UTC_TIMESTAMP() AS AgoraUtc, COALESCE(f.UF, '') AS UF,
           COALESCE(f.CodMunicipio, '') AS CodMunicipio
      FROM empresa e
      LEFT JOIN empresa_fiscal f ON f.CodEmpresa = e.CodigoEmpresa
     WHERE e.CodigoEmpresa = p_CodEmpresa;
END //

-- The dhRecbto of an answer of the state (UTC), compared with the server's clock now. The row
-- is written only when the difference moved by 5 s or more, or every 5 minutes: the tills of a
-- company do not all write it at every note (on a cluster they would collide on it).
DROP PROCEDURE IF EXISTS SP_RelogioSefaz //
CREATE PROCEDURE SP_RelogioSefaz(IN p_Recebido DATETIME, IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_desvio INT DEFAULT NULL;
    DECLARE v_medido DATETIME DEFAULT NULL;
    DECLARE v_novo INT;
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    IF fn_Data(p_Recebido) IS NOT NULL THEN
        SET v_novo = TIMESTAMPDIFF(SECOND, UTC_TIMESTAMP(), p_Recebido);
        SELECT r.DesvioSegundos, r.MedidoEm INTO v_desvio, v_medido
          FROM relogio_sefaz r WHERE r.CodEmpresa = p_CodEmpresa;
        IF v_medido IS NULL OR ABS(v_novo - v_desvio) >= 5
           OR v_medido < UTC_TIMESTAMP() - INTERVAL 5 MINUTE THEN
            INSERT INTO relogio_sefaz (CodEmpresa, DesvioSegundos, MedidoEm)
            VALUES (p_CodEmpresa, v_novo, UTC_TIMESTAMP())
            ON DUPLICATE KEY UPDATE DesvioSegundos = VALUES(DesvioSegundos),
                                    MedidoEm = VALUES(MedidoEm);
        END IF;
    END IF;
END //

-- The manager's login: how far the state's clock was from the server's at its last answer
-- (positive: the server is behind). No row before the first answer.
DROP PROCEDURE IF EXISTS SP_ConsultaRelogioSefaz //
CREATE PROCEDURE SP_ConsultaRelogioSefaz(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    SELECT r.DesvioSegundos, fn_NaLoja(p_CodEmpresa, r.MedidoEm) AS MedidoEm
      FROM relogio_sefaz r
     WHERE r.CodEmpresa = p_CodEmpresa;
END //

DELIMITER ;

CALL adm_MigrarRelogioFiscal();
