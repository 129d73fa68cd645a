-- The NFC-e's life as one state machine. A note's state is its status and, for a normal note
-- whose sale went offline, what it still needs (`Estatus` or `Estatus/Pendencia`):
-- pendente, pendente/inutilizar, autorizada, autorizada/substituir, rejeitada, contingencia,
-- cancelada, inutilizada. nfce_transicao lists every change a note may go through, the answer
-- or act that causes it and who may take it; the trigger refuses any other change, whichever
-- procedure tries it. Also here: the claims' length and owner (fixed by the server, bound to the
-- session that took them), the state's processing window before which "not found" (217) is no
-- fact, and a note the sender could not settle held back so the queue moves past it.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

-- The session holding a note's claim (SHA-256 of its login's secret): only it answers or renews.
ALTER TABLE nfce ADD COLUMN IF NOT EXISTS EnvioSessao CHAR(64) CHARACTER SET ascii COLLATE ascii_bin NULL;

-- Who: 'caixa' any logged-in session of the company (the till issuing the sale's note),
-- 'remetente' the background sender holding the note's claim, 'gerente' a manager's session.
CREATE TABLE IF NOT EXISTS nfce_transicao (
    De VARCHAR(32) NOT NULL,
    Para VARCHAR(32) NOT NULL,
    Evento VARCHAR(160) NOT NULL,
    Quem VARCHAR(40) NOT NULL,
    Procedimento VARCHAR(80) NOT NULL,
    PRIMARY KEY (De, Para)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DELETE FROM nfce_transicao;
INSERT INTO nfce_transicao (De, Para, Evento, Quem, Procedimento) VALUES
('', 'pendente', 'venda finalizada com NFC-e ligada: número da série do caixa', 'caixa', 'SP_ReservarNFCe'),
('', 'contingencia', 'sem resposta da SEFAZ (tempo, conexão, 108, 109, 656): novo número, tpEmis 9', 'caixa', 'SP_ContingenciaNFCe'),
('pendente', 'autorizada', '100 ou 150 na autorização ou na consulta', 'caixa, remetente', 'SP_RetornoNFCe, SP_RetornoEnvioNFCe'),
('pendente', 'autorizada/substituir', '100 ou 150 na consulta de uma nota cuja venda foi para a contingência', 'remetente', 'SP_RetornoEnvioNFCe'),
('pendente', 'rejeitada', 'rejeição ou denegação (código final)', 'caixa, remetente', 'SP_RetornoNFCe, SP_RetornoEnvioNFCe'),
('pendente', 'pendente/inutilizar', '217 na consulta de uma nota substituída, passada a janela de processamento', 'remetente', 'SP_RetornoEnvioNFCe'),
('pendente', 'inutilizada', '102 na inutilização de um número nunca enviado', 'gerente', 'SP_InutilizarNFCe'),
('pendente/inutilizar', 'autorizada/substituir', '100 ou 150 numa consulta posterior', 'remetente, gerente', 'SP_RetornoEnvioNFCe'),
('pendente/inutilizar', 'inutilizada', '102 na inutilização', 'gerente', 'SP_InutilizarNFCe'),
('rejeitada', 'pendente', 'nota normal corrigida e refeita: mesmo número, novo dhEmi e nova chave', 'gerente', 'SP_RefazerNFCe'),
('rejeitada', 'contingencia', 'nota de contingência corrigida e reenviada: mesmo número e chave', 'gerente', 'SP_ReenviarContingenciaNFCe'),
('rejeitada', 'autorizada', '100 ou 150 da mesma nota enviada de novo', 'caixa, remetente', 'SP_RetornoNFCe, SP_RetornoEnvioNFCe'),
('rejeitada', 'inutilizada', '102 na inutilização de um número normal rejeitado (não denegado)', 'gerente', 'SP_InutilizarNFCe'),
('contingencia', 'autorizada', '100 ou 150', 'remetente', 'SP_RetornoEnvioNFCe'),
('contingencia', 'rejeitada', 'rejeição (a nota é corrigida e reenviada, nunca inutilizada)', 'remetente', 'SP_RetornoEnvioNFCe'),
('autorizada', 'autorizada/substituir', 'a venda tem nota de contingência mais nova', 'remetente', 'SP_RetornoEnvioNFCe'),
('autorizada', 'cancelada', '135 ou 155 do cancelamento (110111); a venda é cancelada', 'gerente', 'SP_CancelarNFCe'),
('autorizada/substituir', 'cancelada', '135, 155 ou 573 do cancelamento por substituição (110112); a venda fica', 'remetente', 'SP_SubstituicaoNFCe');

DELIMITER //

-- A note's state as nfce_transicao names it.
CREATE OR REPLACE FUNCTION fn_NFCeEstado(p_Estatus VARCHAR(20), p_Pendencia VARCHAR(12))
    RETURNS VARCHAR(32)
    DETERMINISTIC NO SQL
BEGIN
    RETURN CONCAT_WS('/', p_Estatus, NULLIF(p_Pendencia, ''));
END //

CREATE OR REPLACE TRIGGER tg_nfce_transicao BEFORE UPDATE ON nfce FOR EACH ROW
BEGIN
    DECLARE v_de VARCHAR(32) DEFAULT fn_NFCeEstado(OLD.Estatus, OLD.Pendencia);
    DECLARE v_para VARCHAR(32) DEFAULT fn_NFCeEstado(NEW.Estatus, NEW.Pendencia);
    DECLARE v_msg VARCHAR(255);
    IF v_de <> v_para AND NOT EXISTS (SELECT 1 FROM nfce_transicao t
                                       WHERE t.De = v_de AND t.Para = v_para) THEN
        SET v_msg = CONCAT('Mudança de situação da NFC-e não permitida: ', v_de, ' -> ', v_para, '.');
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_msg;
    END IF;
END //

-- Seconds a sender's claim lasts (configuracao 'NFCeReivindicacaoSegundos', 60 when absent,
-- 5 to 600): the server's, whatever the caller asks; it outlasts one look-up and one send.
CREATE OR REPLACE FUNCTION fn_NFCeReivindicacaoSegundos() RETURNS INT
    READS SQL DATA
BEGIN
    DECLARE v INT DEFAULT NULL;
    SELECT CAST(c.Valor AS INT) INTO v FROM configuracao c WHERE c.Chave = 'NFCeReivindicacaoSegundos';
    RETURN LEAST(GREATEST(COALESCE(v, 60), 5), 600);
END //

-- Seconds after a note's issue within which the state may still be processing it
-- (configuracao 'NFCeJanelaProcessamento', 300 when absent): a 217 inside it is no fact.
CREATE OR REPLACE FUNCTION fn_NFCeJanelaSegundos() RETURNS INT
    READS SQL DATA
BEGIN
    DECLARE v INT DEFAULT NULL;
    SELECT CAST(c.Valor AS INT) INTO v FROM configuracao c WHERE c.Chave = 'NFCeJanelaProcessamento';
    RETURN GREATEST(COALESCE(v, 300), 0);
END //

-- The calling session, as a claim records it (never its secret itself).
CREATE OR REPLACE FUNCTION fn_NFCeSessao() RETURNS CHAR(64) CHARACTER SET ascii
    NOT DETERMINISTIC NO SQL
BEGIN
    RETURN SHA2(COALESCE(@tilvar_sessao, ''), 256);
END //

-- Whether the caller holds the note's claim: the same sender name and the same session.
CREATE OR REPLACE FUNCTION fn_NFCeDetentor(p_Nota INT, p_Por VARCHAR(64)) RETURNS TINYINT
    READS SQL DATA
BEGIN
    RETURN EXISTS (SELECT 1 FROM nfce n WHERE n.NotaID = p_Nota AND n.EnvioPor <=> p_Por
                      AND n.EnvioSessao <=> fn_NFCeSessao());
END //

-- Renews the caller's own live claim for the server's length. Renovada 0: not its claim (or
-- lapsed: another sender may hold the note now).
DROP PROCEDURE IF EXISTS SP_RenovarNFCe //
CREATE PROCEDURE SP_RenovarNFCe(IN p_Nota INT, IN p_Por VARCHAR(64), IN p_CodEmpresa INT,
                                IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    UPDATE nfce n
       SET n.EnvioAte = NOW(3) + INTERVAL fn_NFCeReivindicacaoSegundos() SECOND
     WHERE n.NotaID = p_Nota AND n.CodEmpresa = p_CodEmpresa AND n.EnvioPor <=> p_Por
       AND n.EnvioSessao <=> fn_NFCeSessao() AND n.EnvioAte >= NOW(3);
    SELECT ROW_COUNT() AS Renovada;
END //

-- The sender could not settle this note now (the state refused the request itself, or the
-- note's "not found" came inside its processing window): the note is held back, out of the
-- queue's head, for the claim's length times the claims it took (at most 15 minutes), so the
-- notes behind it go first. Only the claim's holder; the code and reason are kept for the
-- manager. Nothing else changes.
DROP PROCEDURE IF EXISTS SP_AdiarNFCe //
CREATE PROCEDURE SP_AdiarNFCe(IN p_Nota INT, IN p_Por VARCHAR(64), IN p_CStat INT,
                              IN p_Motivo VARCHAR(255), IN p_CodEmpresa INT,
                              IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    IF NOT fn_NFCeDetentor(p_Nota, p_Por) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A NFC-e está com outro remetente.';
    END IF;
    UPDATE nfce n
       SET n.EnvioAte = NOW(3) + INTERVAL LEAST(fn_NFCeReivindicacaoSegundos() * GREATEST(n.Envios, 1), 900) SECOND,
           n.Motivo = LEFT(CONCAT(COALESCE(p_CStat, 0), ' - ', COALESCE(p_Motivo, '')), 255)
     WHERE n.NotaID = p_Nota AND n.CodEmpresa = p_CodEmpresa
       AND n.Estatus IN ('pendente', 'contingencia');
END //

-- Codes after which a note's number is spent without an authorisation: the state denied its use
-- (110, 301, 302, 303) or holds another note under that number (204, 539). Such a note is never
-- rebuilt, sent again nor voided.
CREATE OR REPLACE FUNCTION fn_NFCeNumeroGasto(p_CStat INT) RETURNS TINYINT
    DETERMINISTIC NO SQL
BEGIN
    RETURN COALESCE(p_CStat, 0) IN (110, 301, 302, 303, 204, 539);
END //

-- Correct and send again (manager): a normal note the state rejected is rebuilt under the same
-- series and number with a fresh issue moment and p_CNF (so a new key: the state refuses an
-- online note issued more than 5 minutes before, 704). The program then builds it from the
-- server's data as it is now, stores it (SP_QrCodeNFCe, SP_GravarNFCe) and the senders send it.
-- Refused for a denied or duplicate number and when the sale has another note that stands.
DROP PROCEDURE IF EXISTS SP_RefazerNFCe //
CREATE PROCEDURE SP_RefazerNFCe(IN p_Nota INT, IN p_CNF VARCHAR(8), IN p_CodEmpresa INT,
                                IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE v_estatus VARCHAR(20) DEFAULT NULL;
    DECLARE v_tpemis INT;
    DECLARE v_cstat INT;
    DECLARE v_pedido INT;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    IF COALESCE(p_CNF, '') NOT REGEXP '^[0-9]{8}$' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Código numérico da NFC-e inválido.';
    END IF;
    IF @@in_transaction = 0 THEN
        START TRANSACTION;
        SET v_tx = 1;
    END IF;
    SELECT n.Estatus, n.TpEmis, n.CStat, n.CodPedido INTO v_estatus, v_tpemis, v_cstat, v_pedido
      FROM nfce n WHERE n.NotaID = p_Nota AND n.CodEmpresa = p_CodEmpresa FOR UPDATE;
    IF v_estatus IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'NFC-e não encontrada.';
    END IF;
    IF v_estatus <> 'rejeitada' OR v_tpemis <> 1 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Somente uma NFC-e normal rejeitada pode ser refeita.';
    END IF;
    IF fn_NFCeNumeroGasto(v_cstat) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O uso deste número foi denegado ou ele já tem outra nota na SEFAZ: a NFC-e não pode ser refeita.';
    END IF;
    IF EXISTS (SELECT 1 FROM nfce o WHERE o.CodEmpresa = p_CodEmpresa AND o.CodPedido = v_pedido
                  AND o.NotaID <> p_Nota AND o.Estatus IN ('pendente', 'contingencia', 'autorizada')) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A venda já tem outra NFC-e.';
    END IF;
    UPDATE nfce n
       SET n.Estatus = 'pendente', n.CNF = p_CNF, n.Chave = NULL, n.Xml = NULL, n.CStat = NULL,
           n.DataEmissao = UTC_TIMESTAMP(), n.Envios = 0, n.EnvioPor = NULL, n.EnvioAte = NULL,
           n.EnvioSessao = NULL
     WHERE n.NotaID = p_Nota;
    IF v_tx THEN COMMIT; END IF;
    SELECT n.NotaID, n.Serie, n.Numero, n.CNF, n.DataEmissao FROM nfce n WHERE n.NotaID = p_Nota;
END //

-- Before a range is voided (manager): the notes inside it that were sent and whose answer never
-- came back (pending, marked to be voided or not), with the signed XML, to be looked up by key
-- first: one the state authorised after all is not voided but cancelled by substitution.
DROP PROCEDURE IF EXISTS SP_NFCeEnviadasNaFaixa //
CREATE PROCEDURE SP_NFCeEnviadasNaFaixa(IN p_Serie INT, IN p_Inicio INT, IN p_Fim INT,
                                        IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    SELECT n.NotaID, n.Numero, n.Chave, n.Ambiente, n.Xml
      FROM nfce n
     WHERE n.CodEmpresa = p_CodEmpresa AND n.Serie = p_Serie AND n.Numero BETWEEN p_Inicio AND p_Fim
       AND n.Estatus = 'pendente' AND n.Chave IS NOT NULL AND n.Xml IS NOT NULL
     ORDER BY n.Numero;
END //

-- The state machine as the README and the tests read it.
DROP PROCEDURE IF EXISTS SP_TransicoesNFCe //
CREATE PROCEDURE SP_TransicoesNFCe(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    SELECT t.De, t.Para, t.Evento, t.Quem, t.Procedimento FROM nfce_transicao t ORDER BY t.De, t.Para;
END //

DELIMITER ;
