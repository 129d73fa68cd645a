-- Cancellation by substitution (event 110112) of a normal note the state authorised although its
-- sale was issued again in contingency (its answer had been lost): the background sender cancels
-- it, referencing the contingency note's key, once that one is authorised. The sale stays as it
-- is (the contingency note covers it). The event is kept in nfce_evento (92_nfce_eventos.sql).

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

DELIMITER //

-- The sender's next note to cancel by substitution, claimed for p_Por and the calling session for
-- the server's claim length (fn_NFCeReivindicacaoSegundos; p_Segundos is not the caller's):
-- authorised, marked 'substituir', and its sale's contingency note authorised. With the note:
-- its key and protocol, the company's CNPJ and the contingency note's key. No row: none.
DROP PROCEDURE IF EXISTS SP_ProximaNFCeSubstituir //
CREATE PROCEDURE SP_ProximaNFCeSubstituir(IN p_Por VARCHAR(64), IN p_Segundos INT,
                                          IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_nota INT;
    DECLARE v_pegou INT DEFAULT 0;
    DECLARE v_tentativa INT DEFAULT 0;
    DECLARE v_segundos INT DEFAULT fn_NFCeReivindicacaoSegundos();
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    IF COALESCE(p_Por, '') = '' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Remetente da NFC-e não informado.';
    END IF;
    WHILE v_pegou = 0 AND v_tentativa < 5 DO
        SET v_tentativa = v_tentativa + 1;
        SET v_nota = NULL;
        SELECT n.NotaID INTO v_nota
          FROM nfce n
         WHERE n.CodEmpresa = p_CodEmpresa AND n.Estatus = 'autorizada'
           AND n.Pendencia = 'substituir'
           AND (n.EnvioAte IS NULL OR n.EnvioAte < NOW(3))
           AND EXISTS (SELECT 1 FROM nfce c WHERE c.CodEmpresa = n.CodEmpresa
                          AND c.CodPedido = n.CodPedido AND c.TpEmis = 9 AND c.Estatus = 'autorizada')
         ORDER BY n.NotaID
         LIMIT 1;
        IF v_nota IS NULL THEN
            SET v_tentativa = 5;
        ELSE
            UPDATE nfce n
               SET n.EnvioPor = p_Por, n.EnvioAte = NOW(3) + INTERVAL v_segundos SECOND,
                   n.EnvioSessao = fn_NFCeSessao()
             WHERE n.NotaID = v_nota AND n.Estatus = 'autorizada' AND n.Pendencia = 'substituir'
               AND (n.EnvioAte IS NULL OR n.EnvioAte < NOW(3));
            SET v_pegou = ROW_COUNT();
        END IF;
    END WHILE;
    SELECT n.NotaID, n.Chave, n.Protocolo, n.Ambiente, e.Cnpj, f.UF,
           (SELECT c.Chave FROM nfce c WHERE c.CodEmpresa = n.CodEmpresa AND c.CodPedido = n.CodPedido
               AND c.TpEmis = 9 AND c.Estatus = 'autorizada' ORDER BY c.NotaID DESC LIMIT 1)
               AS ChaveSubstituta
      FROM nfce n
      JOIN empresa e ON e.CodigoEmpresa = n.CodEmpresa
      JOIN empresa_fiscal f ON f.CodEmpresa = n.CodEmpresa
     WHERE v_pegou = 1 AND n.NotaID = v_nota;
END //

-- The state registered the substitution: 135/155 (573: registered before, its answer lost) ->
-- the note is 'cancelada', its claim ends and the event is stored (p_Xml: procEventoNFe). Other
-- codes change nothing: the note is tried again once the sender's claim lapses.
DROP PROCEDURE IF EXISTS SP_SubstituicaoNFCe //
CREATE PROCEDURE SP_SubstituicaoNFCe(IN p_Nota INT, IN p_CStat INT,
                                     IN p_Motivo VARCHAR(255), IN p_Protocolo VARCHAR(20),
                                     IN p_DataRegistro DATETIME, IN p_Xml MEDIUMTEXT,
                                     IN p_Justificativa VARCHAR(255), IN p_CodEmpresa INT,
                                     IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE v_estatus VARCHAR(20) DEFAULT NULL;
    DECLARE v_pendencia VARCHAR(12);
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    IF @@in_transaction = 0 THEN
        START TRANSACTION;
        SET v_tx = 1;
    END IF;
    SELECT n.Estatus, n.Pendencia INTO v_estatus, v_pendencia
      FROM nfce n WHERE n.NotaID = p_Nota AND n.CodEmpresa = p_CodEmpresa FOR UPDATE;
    IF v_estatus IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'NFC-e não encontrada.';
    END IF;
    IF COALESCE(p_CStat, 0) IN (135, 155, 573) AND v_estatus = 'autorizada'
       AND v_pendencia = 'substituir' THEN
        IF COALESCE(p_Xml, '') = '' OR CHAR_LENGTH(TRIM(COALESCE(p_Justificativa, ''))) < 15 THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Evento sem XML ou sem justificativa.';
        END IF;
        UPDATE nfce n SET n.Estatus = 'cancelada', n.Pendencia = '', n.EnvioPor = NULL, n.EnvioAte = NULL,
                          n.EnvioSessao = NULL
         WHERE n.NotaID = p_Nota;
        INSERT INTO nfce_evento (CodEmpresa, NotaID, TpEvento, NSeq, Justificativa, CStat, Motivo,
                                 Protocolo, DataRegistro, Xml, Usuario)
        VALUES (p_CodEmpresa, p_Nota, 110112, 1, TRIM(p_Justificativa), p_CStat,
                LEFT(COALESCE(p_Motivo, ''), 255), COALESCE(p_Protocolo, ''),
                COALESCE(fn_Data(p_DataRegistro), UTC_TIMESTAMP()), p_Xml, '');
    END IF;
    IF v_tx THEN COMMIT; END IF;
END //

DELIMITER ;
