-- NFC-e in offline contingency (tpEmis 9) and the background sender. A sale whose note got no
-- answer is issued again at once under a new number with tpEmis 9 ('contingencia'); any
-- workstation of the company sends those notes when the state answers, one sender per note at a
-- time (a claim with an expiry, taken by an atomic UPDATE). A normal note whose answer was lost
-- stays 'pendente' with its number (never reused) until the state is asked about it by its key.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

-- DhCont: when contingency began (in the note). EnvioPor / EnvioAte: the sender holding the note
-- and until when (a dead workstation's claim lapses). Envios: claims taken (above 1 the note may
-- have reached the state: it is looked up before it is sent again). Pendencia: what a normal
-- note replaced by a contingency one still needs: 'inutilizar' (the state never got it: its
-- number is to be voided) or 'substituir' (the state authorised it: cancel it by substitution).
ALTER TABLE nfce ADD COLUMN IF NOT EXISTS DhCont DATETIME NULL;
ALTER TABLE nfce ADD COLUMN IF NOT EXISTS EnvioPor VARCHAR(64) NULL;
ALTER TABLE nfce ADD COLUMN IF NOT EXISTS EnvioAte DATETIME(3) NULL;
ALTER TABLE nfce ADD COLUMN IF NOT EXISTS Envios INT NOT NULL DEFAULT 0;
ALTER TABLE nfce ADD COLUMN IF NOT EXISTS Pendencia VARCHAR(12) NOT NULL DEFAULT '';
ALTER TABLE nfce DROP CONSTRAINT IF EXISTS ck_nfce_pendencia;
ALTER TABLE nfce ADD CONSTRAINT ck_nfce_pendencia CHECK (Pendencia IN ('', 'inutilizar', 'substituir'));

DELIMITER //

-- Whether the note was replaced: its sale has a newer note (issued in contingency after it).
CREATE OR REPLACE FUNCTION fn_NFCeSubstituida(p_Nota INT) RETURNS TINYINT
    READS SQL DATA
BEGIN
    RETURN EXISTS (SELECT 1 FROM nfce n JOIN nfce o ON o.CodEmpresa = n.CodEmpresa
                                               AND o.CodPedido = n.CodPedido AND o.NotaID > n.NotaID
                    WHERE n.NotaID = p_Nota);
END //

-- Issues the sale's note in offline contingency: a new number of the register's series with
-- tpEmis 9, status 'contingencia', p_DhCont as the moment contingency began. A sale already
-- issued offline (or authorised) gets that note back, so a repeated call takes no second
-- number. The sale's earlier note keeps its number ('pendente': the sender asks the state
-- about it). No row when the company does not issue NFC-e.
DROP PROCEDURE IF EXISTS SP_ContingenciaNFCe //
CREATE PROCEDURE SP_ContingenciaNFCe(IN p_Pedido INT, IN p_CNF VARCHAR(8), IN p_Cpf VARCHAR(11),
                                     IN p_DhCont DATETIME, IN p_CodEmpresa INT,
                                     IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
corpo: BEGIN
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE v_ambiente INT DEFAULT NULL;
    DECLARE v_caixa INT DEFAULT NULL;
    DECLARE v_estatus VARCHAR(10) DEFAULT NULL;
    DECLARE v_nota INT DEFAULT NULL;
    DECLARE v_serie INT;
    DECLARE v_numero INT;
    DECLARE v_cpf VARCHAR(11) DEFAULT REGEXP_REPLACE(COALESCE(p_Cpf, ''), '[^0-9]', '');
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    SELECT f.Ambiente INTO v_ambiente
      FROM empresa_fiscal f WHERE f.CodEmpresa = p_CodEmpresa AND f.Ativo = 1;
    IF v_ambiente IS NULL THEN
        LEAVE corpo;
    END IF;
    IF v_cpf <> '' AND v_cpf NOT REGEXP '^[0-9]{11}$' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'CPF inválido.';
    END IF;
    IF COALESCE(p_CNF, '') NOT REGEXP '^[0-9]{8}$' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Código numérico da NFC-e inválido.';
    END IF;
    IF p_DhCont IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Data de entrada em contingência inválida.';
    END IF;
    IF @@in_transaction = 0 THEN
        START TRANSACTION;
        SET v_tx = 1;
    END IF;
    SELECT p.CaixaID, p.Estatus INTO v_caixa, v_estatus
      FROM pedido_venda p
     WHERE p.Codigo = p_Pedido AND p.CodEmpresa = p_CodEmpresa
       FOR UPDATE;
    IF v_estatus IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Venda não encontrada.';
    END IF;
    IF v_estatus <> 'FINALIZADO' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Somente uma venda finalizada recebe NFC-e.';
    END IF;
    SELECT MAX(n.NotaID) INTO v_nota
      FROM nfce n
     WHERE n.CodEmpresa = p_CodEmpresa AND n.CodPedido = p_Pedido
       AND (n.TpEmis = 9 OR n.Estatus = 'autorizada');
    IF v_nota IS NULL THEN
        CALL adm_ProximoNumeroNFCe(p_CodEmpresa, v_caixa, v_serie, v_numero);
        INSERT INTO nfce (CodEmpresa, CodPedido, CaixaID, Serie, Numero, CNF, TpEmis, Ambiente, Cpf,
                          Estatus, DataEmissao, DhCont)
        VALUES (p_CodEmpresa, p_Pedido, v_caixa, v_serie, v_numero, p_CNF, 9, v_ambiente,
                v_cpf, 'contingencia', UTC_TIMESTAMP(), LEAST(p_DhCont, UTC_TIMESTAMP()));
        SET v_nota = LAST_INSERT_ID();
    END IF;
    IF v_tx THEN COMMIT; END IF;
    SELECT n.NotaID, n.Serie, n.Numero, n.CNF, n.TpEmis, n.Ambiente, n.Cpf, n.Estatus, n.DataEmissao,
           COALESCE(n.Chave, '') AS Chave, n.DhCont
      FROM nfce n
     WHERE n.NotaID = v_nota;
END //

-- The sender's next note, claimed for p_Por and the calling session for the server's claim
-- length (fn_NFCeReivindicacaoSegundos; p_Segundos is not the caller's to choose): the company's
-- contingency notes first, in series and number order, then the normal notes whose answer was
-- lost (replaced by a contingency note, or left unanswered longer than a claim lasts). A note
-- under another sender's live claim is skipped; the claim is an UPDATE conditioned on the claim
-- seen, so two senders never hold one note. No row: nothing to send.
DROP PROCEDURE IF EXISTS SP_ProximaNFCePendente //
CREATE PROCEDURE SP_ProximaNFCePendente(IN p_Por VARCHAR(64), IN p_Segundos INT,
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
         WHERE n.CodEmpresa = p_CodEmpresa
           AND n.Estatus IN ('contingencia', 'pendente')
           AND n.Xml IS NOT NULL AND n.Chave IS NOT NULL
           AND (n.EnvioAte IS NULL OR n.EnvioAte < NOW(3))
           AND (n.Estatus = 'contingencia'
                OR (n.Pendencia = '' AND (n.AtualizadoEm < NOW() - INTERVAL v_segundos SECOND
                                          OR fn_NFCeSubstituida(n.NotaID))))
         ORDER BY n.Estatus <> 'contingencia', n.Serie, n.Numero
         LIMIT 1;
        IF v_nota IS NULL THEN
            SET v_tentativa = 5;
        ELSE
            UPDATE nfce n
               SET n.EnvioPor = p_Por, n.EnvioAte = NOW(3) + INTERVAL v_segundos SECOND,
                   n.EnvioSessao = fn_NFCeSessao(), n.Envios = n.Envios + 1
             WHERE n.NotaID = v_nota AND n.Estatus IN ('contingencia', 'pendente')
               AND (n.EnvioAte IS NULL OR n.EnvioAte < NOW(3));
            SET v_pegou = ROW_COUNT();
        END IF;
    END WHILE;
    SELECT n.NotaID, n.Estatus, n.TpEmis, n.Serie, n.Numero, n.Chave, n.Ambiente, n.Xml, n.Envios,
           fn_NFCeSubstituida(n.NotaID) AS Substituida, f.UF
      FROM nfce n
      JOIN empresa_fiscal f ON f.CodEmpresa = n.CodEmpresa
     WHERE v_pegou = 1 AND n.NotaID = v_nota;
END //

-- What the sender learnt about a note it holds, and the claim given back. p_CStat 0: no answer
-- (nothing changes). 100/150: authorised, p_Xml the nfeProc (a replaced normal note is then to
-- be cancelled by substitution). 217 on a replaced note: once the note is older than the state's
-- processing window (fn_NFCeJanelaSegundos) the state never got it and its number is to be
-- voided; inside the window it is no fact yet: the note is held back and looked up again.
-- Another code: rejected with the reason. Only the claim's holder (sender name and session) may
-- answer, except with an authorisation.
DROP PROCEDURE IF EXISTS SP_RetornoEnvioNFCe //
CREATE PROCEDURE SP_RetornoEnvioNFCe(IN p_Nota INT, IN p_Por VARCHAR(64), IN p_CStat INT,
                                     IN p_Motivo VARCHAR(255), IN p_Protocolo VARCHAR(20),
                                     IN p_DataAutorizacao DATETIME, IN p_Xml MEDIUMTEXT,
                                     IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE v_por VARCHAR(64) DEFAULT NULL;
    DECLARE v_estatus VARCHAR(20) DEFAULT NULL;
    DECLARE v_tpemis INT;
    DECLARE v_emissao DATETIME;
    DECLARE v_reter TINYINT DEFAULT 0;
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
    SELECT n.EnvioPor, n.Estatus, n.TpEmis, n.DataEmissao INTO v_por, v_estatus, v_tpemis, v_emissao
      FROM nfce n WHERE n.NotaID = p_Nota AND n.CodEmpresa = p_CodEmpresa FOR UPDATE;
    IF v_estatus IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'NFC-e não encontrada.';
    END IF;
    -- An authorisation is stored whoever holds the note (the state's word is final); anything
    -- else only by the claim's holder.
    IF NOT fn_NFCeDetentor(p_Nota, p_Por) AND COALESCE(p_CStat, 0) NOT IN (100, 150) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A NFC-e está com outro remetente.';
    END IF;
    IF COALESCE(p_CStat, 0) = 217 THEN
        IF v_estatus = 'pendente' AND fn_NFCeSubstituida(p_Nota) THEN
            IF v_emissao <= UTC_TIMESTAMP() - INTERVAL fn_NFCeJanelaSegundos() SECOND THEN
                UPDATE nfce n SET n.Pendencia = 'inutilizar', n.CStat = 217,
                                  n.Motivo = LEFT(COALESCE(p_Motivo, ''), 255)
                 WHERE n.NotaID = p_Nota;
            ELSE
                SET v_reter = 1;
                UPDATE nfce n
                   SET n.EnvioAte = NOW(3) + INTERVAL fn_NFCeReivindicacaoSegundos() SECOND,
                       n.CStat = 217, n.Motivo = LEFT(COALESCE(p_Motivo, ''), 255)
                 WHERE n.NotaID = p_Nota;
            END IF;
        END IF;
    ELSEIF COALESCE(p_CStat, 0) <> 0 THEN
        CALL SP_RetornoNFCe(p_Nota, p_CStat, p_Motivo, p_Protocolo, p_DataAutorizacao, p_Xml,
                            p_CodEmpresa, p_CodCnpj);
        IF p_CStat IN (100, 150) AND v_tpemis = 1 AND fn_NFCeSubstituida(p_Nota) THEN
            UPDATE nfce n SET n.Pendencia = 'substituir' WHERE n.NotaID = p_Nota;
        END IF;
    END IF;
    UPDATE nfce n SET n.EnvioPor = NULL, n.EnvioAte = NULL, n.EnvioSessao = NULL
     WHERE n.NotaID = p_Nota AND NOT v_reter AND n.EnvioPor <=> p_Por
       AND n.EnvioSessao <=> fn_NFCeSessao();
    IF v_tx THEN COMMIT; END IF;
END //

-- The main window's line: contingency notes waiting to be sent, the oldest one's issue, the
-- normal notes without an answer and those to cancel by substitution, the notes the state rejected, and the server's clock (ages are measured on it); the
-- company's UF and environment for the sender. No row when the company does not issue NFC-e.
DROP PROCEDURE IF EXISTS SP_ResumoNFCePendentes //
CREATE PROCEDURE SP_ResumoNFCePendentes(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    SELECT f.UF, f.Ambiente,
           (SELECT COUNT(*) FROM nfce n WHERE n.CodEmpresa = f.CodEmpresa
               AND n.Estatus = 'contingencia') AS Pendentes,
           (SELECT MIN(n.DataEmissao) FROM nfce n WHERE n.CodEmpresa = f.CodEmpresa
               AND n.Estatus = 'contingencia') AS MaisAntiga,
           (SELECT COUNT(*) FROM nfce n WHERE n.CodEmpresa = f.CodEmpresa
               AND n.Estatus = 'pendente' AND n.Pendencia = '') AS SemResposta,
           (SELECT COUNT(*) FROM nfce n WHERE n.CodEmpresa = f.CodEmpresa
               AND n.Estatus = 'autorizada' AND n.Pendencia = 'substituir') AS Substituir,
           (SELECT COUNT(*) FROM nfce n WHERE n.CodEmpresa = f.CodEmpresa
               AND n.Estatus = 'rejeitada' AND NOT fn_NFCeNumeroGasto(n.CStat)) AS Rejeitadas,
           UTC_TIMESTAMP() AS Agora
      FROM empresa_fiscal f
     WHERE f.CodEmpresa = p_CodEmpresa AND f.Ativo = 1;
END //

-- The manager's list of notes the state rejected, with its code and reason: every contingency
-- note (corrected and sent again until authorised) and every normal note of a finalised sale
-- that has no other note standing (rebuilt under its number with a fresh dhEmi), denied ones
-- included (their way out is the accountant's).
DROP PROCEDURE IF EXISTS SP_NFCeContingenciaRejeitadas //
CREATE PROCEDURE SP_NFCeContingenciaRejeitadas(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    SELECT n.NotaID, n.CodPedido AS Pedido, n.Serie, n.Numero, n.Chave, n.CStat, n.Motivo,
           n.DataEmissao, n.DhCont, n.TpEmis
      FROM nfce n
      JOIN pedido_venda p ON p.Codigo = n.CodPedido
     WHERE n.CodEmpresa = p_CodEmpresa AND n.Estatus = 'rejeitada'
       AND (n.TpEmis = 9
            OR (p.Estatus = 'FINALIZADO'
                AND NOT EXISTS (SELECT 1 FROM nfce o WHERE o.CodEmpresa = n.CodEmpresa
                                   AND o.CodPedido = n.CodPedido AND o.NotaID <> n.NotaID
                                   AND o.Estatus IN ('pendente', 'contingencia', 'autorizada'))))
     ORDER BY n.Serie, n.Numero;
END //

-- Correct and send again (manager): a contingency note the state rejected, rebuilt by the
-- program from the server's data as it is now, with the same series, number, key, issue and
-- contingency moments, and stored (SP_GravarNFCe) before this call, goes back to the senders.
DROP PROCEDURE IF EXISTS SP_ReenviarContingenciaNFCe //
CREATE PROCEDURE SP_ReenviarContingenciaNFCe(IN p_Nota INT, IN p_CodEmpresa INT,
                                             IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    UPDATE nfce n
       SET n.Estatus = 'contingencia', n.CStat = NULL, n.Motivo = '', n.Envios = 0,
           n.EnvioPor = NULL, n.EnvioAte = NULL
     WHERE n.NotaID = p_Nota AND n.CodEmpresa = p_CodEmpresa AND n.Estatus = 'rejeitada'
       AND n.TpEmis = 9 AND n.Xml IS NOT NULL;
    IF ROW_COUNT() = 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Somente uma NFC-e de contingência rejeitada pode ser reenviada.';
    END IF;
END //

DELIMITER ;
