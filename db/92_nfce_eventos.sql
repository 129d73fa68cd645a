-- What happens to NFC-e after they are issued: the cancellation of an authorised note (with its
-- sale: stock back, the register's totals without it) once the state registered the event, the
-- voiding of numbers taken and never authorised, the month's files for the accountant and the
-- report of the notes issued. The program builds, signs and sends the events; the server checks
-- who asks, the window and the range before, and stores the state's answer after.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

-- Minutes after the authorisation within which the company may cancel a note (the state's rule;
-- 30 in most states, a state may set less).
ALTER TABLE empresa_fiscal ADD COLUMN IF NOT EXISTS PrazoCancelamento SMALLINT NOT NULL DEFAULT 30;

-- Events the state registered (Xml: procEventoNFe, the signed event and the state's answer).
CREATE TABLE IF NOT EXISTS nfce_evento (
    EventoID INT NOT NULL AUTO_INCREMENT,
    CodEmpresa INT NOT NULL,
    NotaID INT NOT NULL,
    TpEvento INT NOT NULL,
    NSeq TINYINT NOT NULL DEFAULT 1,
    Justificativa VARCHAR(255) NOT NULL,
    CStat INT NOT NULL,
    Motivo VARCHAR(255) NOT NULL DEFAULT '',
    Protocolo VARCHAR(20) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    DataRegistro DATETIME NOT NULL,
    Xml MEDIUMTEXT NOT NULL,
    Usuario VARCHAR(100) NOT NULL DEFAULT '',
    CriadoEm DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (EventoID),
    UNIQUE KEY uk_nfce_evento (NotaID, TpEvento, NSeq),
    KEY ix_nfce_evento_data (CodEmpresa, DataRegistro),
    CONSTRAINT fk_nfce_evento_nota FOREIGN KEY (NotaID) REFERENCES nfce (NotaID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Ranges of numbers the state voided (Xml: ProcInutNFe). Stored notes inside a range are
-- 'inutilizada'; numbers never stored are voided by the range alone.
CREATE TABLE IF NOT EXISTS nfce_inutilizacao (
    InutID INT NOT NULL AUTO_INCREMENT,
    CodEmpresa INT NOT NULL,
    Serie SMALLINT NOT NULL,
    NumeroInicial INT NOT NULL,
    NumeroFinal INT NOT NULL,
    Justificativa VARCHAR(255) NOT NULL,
    CStat INT NOT NULL,
    Motivo VARCHAR(255) NOT NULL DEFAULT '',
    Protocolo VARCHAR(20) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    DataRegistro DATETIME NOT NULL,
    Xml MEDIUMTEXT NOT NULL,
    Usuario VARCHAR(100) NOT NULL DEFAULT '',
    CriadoEm DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (InutID),
    UNIQUE KEY uk_nfce_inutilizacao (CodEmpresa, Serie, NumeroInicial),
    KEY ix_nfce_inutilizacao_data (CodEmpresa, DataRegistro),
    CONSTRAINT ck_nfce_inutilizacao CHECK (NumeroInicial BETWEEN 1 AND NumeroFinal)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DELIMITER //

-- The justification as the event carries it: 15 to 255 characters after trimming.
CREATE OR REPLACE FUNCTION fn_JustificativaNFCe(p_Texto VARCHAR(1000))
    RETURNS VARCHAR(255)
    DETERMINISTIC NO SQL
BEGIN
    DECLARE v_texto VARCHAR(1000) DEFAULT TRIM(REGEXP_REPLACE(COALESCE(p_Texto, ''), '[[:space:]]+', ' '));
    IF CHAR_LENGTH(v_texto) NOT BETWEEN 15 AND 255 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A justificativa deve ter de 15 a 255 caracteres.';
    END IF;
    RETURN v_texto;
END //

-- Minutes after which a note taken and left pending or rejected counts as skipped.
CREATE OR REPLACE FUNCTION fn_NFCeLacunaMinutos() RETURNS INT DETERMINISTIC NO SQL
BEGIN
    RETURN 10;
END //

-- Whether a note's number was taken and never used, so it may be voided: an online note left
-- rejected (not denied nor a duplicate: fn_NFCeNumeroGasto), or pending for more than
-- fn_NFCeLacunaMinutos() and either never sent (no XML
-- stored) or known not to have reached the state (Pendencia 'inutilizar', from the lookup). A
-- pending note that was sent and not yet looked up may have been authorised: it holds its number.
CREATE OR REPLACE FUNCTION fn_NFCeNumeroSemUso(p_Estatus VARCHAR(20), p_TpEmis INT, p_Emissao DATETIME,
                                               p_Enviada INT, p_Pendencia VARCHAR(12), p_CStat INT)
    RETURNS INT
    NOT DETERMINISTIC NO SQL
BEGIN
    RETURN p_TpEmis = 1 AND p_Emissao < UTC_TIMESTAMP() - INTERVAL fn_NFCeLacunaMinutos() MINUTE
           AND ((p_Estatus = 'rejeitada' AND NOT fn_NFCeNumeroGasto(p_CStat))
                OR (p_Estatus = 'pendente' AND (NOT p_Enviada OR p_Pendencia = 'inutilizar')));
END //

-- The manager's choice of a note to cancel: the authorised notes of a sale, of a number (any
-- series) or of a key; with none of them, the authorised notes still within the window, newest
-- first. One note per sale, the one that stands: a note being cancelled by substitution is not
-- listed, and Substituicao names the sale's other note while it is not settled.
-- MinutosRestantes: what is left of the window (negative: past it).
DROP PROCEDURE IF EXISTS SP_ConsultaNFCeCancelamento //
CREATE PROCEDURE SP_ConsultaNFCeCancelamento(IN p_Pedido INT, IN p_Numero INT, IN p_Chave VARCHAR(44),
                                             IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    DECLARE v_prazo INT DEFAULT 30;
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    SELECT f.PrazoCancelamento INTO v_prazo FROM empresa_fiscal f WHERE f.CodEmpresa = p_CodEmpresa;
    SELECT n.NotaID, n.CodPedido AS Venda, n.Serie, n.Numero, n.Chave, n.Protocolo,
           fn_NaLoja(p_CodEmpresa, n.DataEmissao) AS DataEmissao,
           fn_NaLoja(p_CodEmpresa, n.DataAutorizacao) AS DataAutorizacao, p.TotalPedido AS Total,
           c.NomeCaixa,
           v_prazo - TIMESTAMPDIFF(MINUTE, n.DataAutorizacao, UTC_TIMESTAMP()) AS MinutosRestantes,
           COALESCE((SELECT CONCAT('NFC-e ', o.Numero, ' em substituição') FROM nfce o
                      WHERE o.CodEmpresa = n.CodEmpresa AND o.CodPedido = n.CodPedido
                        AND o.NotaID <> n.NotaID
                        AND (o.Estatus IN ('autorizada', 'contingencia')
                             OR (o.Estatus = 'pendente' AND o.Pendencia = ''))
                      ORDER BY o.NotaID LIMIT 1), '') AS Substituicao
      FROM nfce n
      JOIN pedido_venda p ON p.Codigo = n.CodPedido
      JOIN caixa c ON c.CaixaID = n.CaixaID
     WHERE n.CodEmpresa = p_CodEmpresa AND n.Estatus = 'autorizada' AND n.Pendencia = ''
       AND (n.CodPedido = p_Pedido OR n.Numero = p_Numero OR n.Chave = p_Chave
            OR (COALESCE(p_Pedido, 0) = 0 AND COALESCE(p_Numero, 0) = 0 AND COALESCE(p_Chave, '') = ''
                AND n.DataAutorizacao >= UTC_TIMESTAMP() - INTERVAL v_prazo MINUTE))
     ORDER BY n.DataAutorizacao DESC, n.NotaID DESC
     LIMIT 200;
END //

-- Before the event is sent: the note must be authorised and within the company's window,
-- counted from its authorisation; the justification 15 to 255 characters. Returns what the
-- event is built from.
DROP PROCEDURE IF EXISTS SP_PrepararCancelamentoNFCe //
CREATE PROCEDURE SP_PrepararCancelamentoNFCe(IN p_Nota INT, IN p_Justificativa VARCHAR(1000),
                                             IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    DECLARE v_estatus VARCHAR(20) DEFAULT NULL;
    DECLARE v_autorizacao DATETIME;
    DECLARE v_prazo INT DEFAULT 30;
    DECLARE v_just VARCHAR(255);
    DECLARE v_msg VARCHAR(255);
    DECLARE v_pendencia VARCHAR(12);
    DECLARE v_pedido INT;
    DECLARE v_outra INT DEFAULT NULL;
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    SELECT n.Estatus, n.DataAutorizacao, n.Pendencia, n.CodPedido
      INTO v_estatus, v_autorizacao, v_pendencia, v_pedido
      FROM nfce n WHERE n.NotaID = p_Nota AND n.CodEmpresa = p_CodEmpresa;
    IF v_estatus IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'NFC-e não encontrada.';
    END IF;
    IF v_estatus = 'cancelada' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Esta NFC-e já está cancelada.';
    END IF;
    IF v_estatus <> 'autorizada' OR v_autorizacao IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Somente uma NFC-e autorizada pode ser cancelada.';
    END IF;
    -- A sale has one note that stands: a replaced note is cancelled by substitution (the
    -- sender's), and the sale's own cancellation waits until its other note is settled.
    IF v_pendencia = 'substituir' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Esta NFC-e foi substituída pela nota de contingência da venda e será cancelada por substituição.';
    END IF;
    SELECT o.Numero INTO v_outra
      FROM nfce o
     WHERE o.CodEmpresa = p_CodEmpresa AND o.CodPedido = v_pedido AND o.NotaID <> p_Nota
       AND (o.Estatus IN ('autorizada', 'contingencia') OR (o.Estatus = 'pendente' AND o.Pendencia = ''))
     ORDER BY o.NotaID LIMIT 1;
    IF v_outra IS NOT NULL THEN
        SET v_msg = CONCAT('A venda tem outra NFC-e (número ', v_outra, ') em substituição: ',
                           'cancele depois que a substituição for concluída.');
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_msg;
    END IF;
    SELECT f.PrazoCancelamento INTO v_prazo FROM empresa_fiscal f WHERE f.CodEmpresa = p_CodEmpresa;
    IF UTC_TIMESTAMP() > v_autorizacao + INTERVAL v_prazo MINUTE THEN
        SET v_msg = CONCAT('Prazo de cancelamento esgotado: a NFC-e só pode ser cancelada até ', v_prazo,
                           ' minutos após a autorização (',
                           DATE_FORMAT(fn_NaLoja(p_CodEmpresa, v_autorizacao), '%d/%m/%Y %H:%i'), ').');
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_msg;
    END IF;
    SET v_just = fn_JustificativaNFCe(p_Justificativa);
    SELECT n.NotaID, n.Chave, n.Protocolo, n.Ambiente, e.Cnpj, f.UF, 1 AS NSeq, v_just AS Justificativa
      FROM nfce n
      JOIN empresa e ON e.CodigoEmpresa = n.CodEmpresa
      JOIN empresa_fiscal f ON f.CodEmpresa = n.CodEmpresa
     WHERE n.NotaID = p_Nota;
END //

-- Internal: a finalised sale cancelled with its note: the stock it wrote off comes back ('DV'
-- movements naming the sale), and the sale leaves the register's totals as any cancelled sale
-- does (they count finalised sales only). Runs inside the caller's transaction.
DROP PROCEDURE IF EXISTS adm_EstornarVendaNFCe //
CREATE PROCEDURE adm_EstornarVendaNFCe(IN p_Pedido INT, IN p_CodEmpresa INT, IN p_Numero INT,
                                       IN p_Usuario INT, IN p_Motivo VARCHAR(255))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_estatus VARCHAR(10) DEFAULT NULL;
    DECLARE v_baixado TINYINT DEFAULT 0;
    DECLARE v_nome VARCHAR(100) DEFAULT '';
    DECLARE v_fim TINYINT DEFAULT 0;
    DECLARE v_produto INT;
    DECLARE v_embalagem INT;
    DECLARE v_barras VARCHAR(50);
    DECLARE v_qtd DECIMAL(15,3);
    DECLARE v_saldo DECIMAL(15,3);
    DECLARE c_itens CURSOR FOR
        SELECT i.Produto, i.IdEmbalagem, i.CodBarras, i.Quantidade
          FROM pedido_item i
         WHERE i.CodPedido = p_Pedido
         ORDER BY i.Produto, i.CodItem;
    DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_fim = 1;
    SELECT p.Estatus, p.EstoqueBaixado INTO v_estatus, v_baixado
      FROM pedido_venda p
     WHERE p.Codigo = p_Pedido AND p.CodEmpresa = p_CodEmpresa
       FOR UPDATE;
    SET v_fim = 0;
    SELECT u.Nome INTO v_nome FROM usuario u WHERE u.Codigo = p_Usuario AND u.CodEmpresa = p_CodEmpresa;
    SET v_fim = 0;
    IF v_estatus = 'FINALIZADO' THEN
        IF v_baixado = 1 THEN
            OPEN c_itens;
            itens: LOOP
                FETCH c_itens INTO v_produto, v_embalagem, v_barras, v_qtd;
                IF v_fim THEN
                    LEAVE itens;
                END IF;
                UPDATE produto pr SET pr.EstoqueAtual = pr.EstoqueAtual + v_qtd
                 WHERE pr.Codigo = v_produto AND pr.CodEmpresa = p_CodEmpresa;
                SELECT pr.EstoqueAtual INTO v_saldo FROM produto pr WHERE pr.Codigo = v_produto;
                INSERT INTO estoque_movimento (CodEmpresa, Produto, IdEmbalagem, CodBarras, Tipo, Quantidade,
                                               SaldoApos, NF, CodPedido, CodItem, Motivo, Usuario, DataHora)
                VALUES (p_CodEmpresa, v_produto, v_embalagem, v_barras, 'DV', v_qtd, v_saldo, p_Numero,
                        p_Pedido, NULL, 'Cancelamento de NFC-e', COALESCE(v_nome, ''), NOW());
            END LOOP;
            CLOSE c_itens;
        END IF;
        UPDATE pedido_venda p
           SET p.Estatus = 'CANCELADO',
               p.CanceladoPor = p_Usuario,
               p.NomeCancelamento = COALESCE(v_nome, ''),
               p.MotivoCancelamento = LEFT(p_Motivo, 255),
               p.DataCancelamento = NOW()
         WHERE p.Codigo = p_Pedido;
    END IF;
END //

-- The state registered the cancellation (cStat 135 or 155): the sale is cancelled with the
-- note, the note becomes 'cancelada' and the event is stored, all or nothing. The window is not
-- checked again: the state's registration stands. A cancellation stored already is left as it
-- is (an answer lost on the way back).
DROP PROCEDURE IF EXISTS SP_CancelarNFCe //
CREATE PROCEDURE SP_CancelarNFCe(IN p_Nota INT, IN p_Justificativa VARCHAR(1000), IN p_CStat INT,
                                 IN p_Motivo VARCHAR(255), IN p_Protocolo VARCHAR(20),
                                 IN p_DataRegistro DATETIME, IN p_Xml MEDIUMTEXT,
                                 IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
corpo: BEGIN
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE v_estatus VARCHAR(20) DEFAULT NULL;
    DECLARE v_pedido INT;
    DECLARE v_numero INT;
    DECLARE v_usuario INT;
    DECLARE v_just VARCHAR(255);
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    IF COALESCE(p_CStat, 0) NOT IN (135, 155) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O cancelamento não foi registrado pela SEFAZ.';
    END IF;
    IF COALESCE(p_Protocolo, '') = '' OR COALESCE(p_Xml, '') = '' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Cancelamento sem protocolo ou sem XML.';
    END IF;
    SET v_just = fn_JustificativaNFCe(p_Justificativa);
    SET v_usuario = fn_SessaoUsuario();
    IF @@in_transaction = 0 THEN
        START TRANSACTION;
        SET v_tx = 1;
    END IF;
    SELECT n.Estatus, n.CodPedido, n.Numero INTO v_estatus, v_pedido, v_numero
      FROM nfce n
     WHERE n.NotaID = p_Nota AND n.CodEmpresa = p_CodEmpresa
       FOR UPDATE;
    IF v_estatus IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'NFC-e não encontrada.';
    END IF;
    IF v_estatus = 'cancelada' THEN
        IF v_tx THEN COMMIT; END IF;
        LEAVE corpo;
    END IF;
    IF v_estatus <> 'autorizada' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Somente uma NFC-e autorizada pode ser cancelada.';
    END IF;
    CALL adm_EstornarVendaNFCe(v_pedido, p_CodEmpresa, v_numero, v_usuario,
                               CONCAT('NFC-e cancelada: ', v_just));
    UPDATE nfce n SET n.Estatus = 'cancelada' WHERE n.NotaID = p_Nota;
    INSERT INTO nfce_evento (CodEmpresa, NotaID, TpEvento, NSeq, Justificativa, CStat, Motivo, Protocolo,
                             DataRegistro, Xml, Usuario)
    VALUES (p_CodEmpresa, p_Nota, 110111, 1, v_just, p_CStat, LEFT(COALESCE(p_Motivo, ''), 255),
            p_Protocolo, COALESCE(fn_Data(p_DataRegistro), UTC_TIMESTAMP()), p_Xml,
            COALESCE((SELECT u.Nome FROM usuario u WHERE u.Codigo = v_usuario), ''));
    IF v_tx THEN COMMIT; END IF;
END //

-- The gaps the program proposes to void: the numbers of the company's series that nothing
-- holds, up to each series' last number, as maximal runs with the series' register. A number is
-- free when no note holds it or its note never used it (fn_NFCeNumeroSemUso); authorised,
-- contingency, cancelled and voided notes, recent or unresolved pending ones and voided ranges
-- hold theirs.
DROP PROCEDURE IF EXISTS adm_LacunasNFCe //
DROP PROCEDURE IF EXISTS SP_LacunasNFCe //
CREATE PROCEDURE SP_LacunasNFCe(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    WITH ocupado AS (
        SELECT n.Serie, n.Numero AS Ini, n.Numero AS Fim
          FROM nfce n
         WHERE n.CodEmpresa = p_CodEmpresa
           AND NOT fn_NFCeNumeroSemUso(n.Estatus, n.TpEmis, n.DataEmissao, n.Xml IS NOT NULL, n.Pendencia, n.CStat)
        UNION ALL
        SELECT i.Serie, i.NumeroInicial, i.NumeroFinal
          FROM nfce_inutilizacao i WHERE i.CodEmpresa = p_CodEmpresa
        UNION ALL
        SELECT s.Serie, 0, 0 FROM nfce_serie s WHERE s.CodEmpresa = p_CodEmpresa
        UNION ALL
        SELECT s.Serie, s.UltimoNumero + 1, s.UltimoNumero + 1 FROM nfce_serie s WHERE s.CodEmpresa = p_CodEmpresa
    ), ordenado AS (
        SELECT o.Serie, o.Ini,
               MAX(o.Fim) OVER (PARTITION BY o.Serie ORDER BY o.Ini, o.Fim
                                ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING) AS FimAnterior
          FROM ocupado o
    )
    SELECT d.Serie, d.FimAnterior + 1 AS Inicio, d.Ini - 1 AS Fim, d.Ini - d.FimAnterior - 1 AS Quantidade,
           c.NomeCaixa
      FROM ordenado d
      JOIN nfce_serie s ON s.CodEmpresa = p_CodEmpresa AND s.Serie = d.Serie
      JOIN caixa c ON c.CaixaID = s.CaixaID
     WHERE d.FimAnterior IS NOT NULL AND d.Ini > d.FimAnterior + 1
     ORDER BY d.Serie, Inicio;
END //

-- Before a voiding is sent: the range must lie inside one gap (SP_LacunasNFCe) and the
-- justification be 15 to 255 characters. Returns what the request is built from.
DROP PROCEDURE IF EXISTS SP_PrepararInutilizacaoNFCe //
CREATE PROCEDURE SP_PrepararInutilizacaoNFCe(IN p_Serie INT, IN p_Inicio INT, IN p_Fim INT,
                                             IN p_Justificativa VARCHAR(1000),
                                             IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    DECLARE v_ultimo INT DEFAULT NULL;
    DECLARE v_numero INT DEFAULT NULL;
    DECLARE v_estatus VARCHAR(20);
    DECLARE v_tpemis INT;
    DECLARE v_just VARCHAR(255);
    DECLARE v_msg VARCHAR(255);
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    SELECT s.UltimoNumero INTO v_ultimo
      FROM nfce_serie s WHERE s.CodEmpresa = p_CodEmpresa AND s.Serie = p_Serie;
    IF v_ultimo IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Série de NFC-e não encontrada nesta empresa.';
    END IF;
    IF COALESCE(p_Inicio, 0) < 1 OR COALESCE(p_Fim, 0) < p_Inicio OR p_Fim > v_ultimo THEN
        SET v_msg = CONCAT('A faixa deve ir do menor ao maior número, de 1 a ', v_ultimo,
                           ' (o último número da série).');
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_msg;
    END IF;
    SELECT i.NumeroInicial INTO v_numero
      FROM nfce_inutilizacao i
     WHERE i.CodEmpresa = p_CodEmpresa AND i.Serie = p_Serie
       AND i.NumeroInicial <= p_Fim AND i.NumeroFinal >= p_Inicio
     LIMIT 1;
    IF v_numero IS NOT NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A faixa inclui números já inutilizados.';
    END IF;
    SELECT n.Numero, n.Estatus, n.TpEmis INTO v_numero, v_estatus, v_tpemis
      FROM nfce n
     WHERE n.CodEmpresa = p_CodEmpresa AND n.Serie = p_Serie AND n.Numero BETWEEN p_Inicio AND p_Fim
       AND NOT fn_NFCeNumeroSemUso(n.Estatus, n.TpEmis, n.DataEmissao, n.Xml IS NOT NULL, n.Pendencia, n.CStat)
     ORDER BY n.Numero
     LIMIT 1;
    IF v_numero IS NOT NULL THEN
        SET v_msg = CONCAT('O número ', v_numero, ' não pode ser inutilizado: ',
                           CASE WHEN v_tpemis <> 1 OR v_estatus = 'contingencia' THEN 'é de contingência.'
                                WHEN v_estatus IN ('autorizada', 'cancelada') THEN 'foi autorizado.'
                                WHEN v_estatus = 'inutilizada' THEN 'já foi inutilizado.'
                                ELSE 'a NFC-e ainda está em emissão.' END);
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_msg;
    END IF;
    SET v_just = fn_JustificativaNFCe(p_Justificativa);
    SELECT e.Cnpj, f.UF, f.Ambiente, YEAR(fn_NaLoja(p_CodEmpresa, UTC_TIMESTAMP())) AS Ano, v_just AS Justificativa
      FROM empresa e
      JOIN empresa_fiscal f ON f.CodEmpresa = e.CodigoEmpresa
     WHERE e.CodigoEmpresa = p_CodEmpresa;
END //

-- The state voided the range (cStat 102): the range is stored with its ProcInutNFe and the
-- notes taken inside it become 'inutilizada', all or nothing. The same range stored already is
-- left as it is.
DROP PROCEDURE IF EXISTS SP_InutilizarNFCe //
CREATE PROCEDURE SP_InutilizarNFCe(IN p_Serie INT, IN p_Inicio INT, IN p_Fim INT,
                                   IN p_Justificativa VARCHAR(1000), IN p_CStat INT,
                                   IN p_Motivo VARCHAR(255), IN p_Protocolo VARCHAR(20),
                                   IN p_DataRegistro DATETIME, IN p_Xml MEDIUMTEXT,
                                   IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
corpo: BEGIN
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE v_just VARCHAR(255);
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    IF COALESCE(p_CStat, 0) <> 102 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A inutilização não foi homologada pela SEFAZ.';
    END IF;
    IF COALESCE(p_Protocolo, '') = '' OR COALESCE(p_Xml, '') = '' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Inutilização sem protocolo ou sem XML.';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM nfce_serie s WHERE s.CodEmpresa = p_CodEmpresa AND s.Serie = p_Serie) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Série de NFC-e não encontrada nesta empresa.';
    END IF;
    SET v_just = fn_JustificativaNFCe(p_Justificativa);
    IF @@in_transaction = 0 THEN
        START TRANSACTION;
        SET v_tx = 1;
    END IF;
    IF EXISTS (SELECT 1 FROM nfce_inutilizacao i
                WHERE i.CodEmpresa = p_CodEmpresa AND i.Serie = p_Serie
                  AND i.NumeroInicial = p_Inicio AND i.NumeroFinal = p_Fim FOR UPDATE) THEN
        IF v_tx THEN COMMIT; END IF;
        LEAVE corpo;
    END IF;
    INSERT INTO nfce_inutilizacao (CodEmpresa, Serie, NumeroInicial, NumeroFinal, Justificativa, CStat,
                                   Motivo, Protocolo, DataRegistro, Xml, Usuario)
    VALUES (p_CodEmpresa, p_Serie, p_Inicio, p_Fim, v_just, p_CStat, LEFT(COALESCE(p_Motivo, ''), 255),
            p_Protocolo, COALESCE(fn_Data(p_DataRegistro), UTC_TIMESTAMP()), p_Xml,
            COALESCE((SELECT u.Nome FROM usuario u WHERE u.Codigo = fn_SessaoUsuario()), ''));
    UPDATE nfce n
       SET n.Estatus = 'inutilizada', n.Pendencia = ''
     WHERE n.CodEmpresa = p_CodEmpresa AND n.Serie = p_Serie AND n.Numero BETWEEN p_Inicio AND p_Fim
       AND fn_NFCeNumeroSemUso(n.Estatus, n.TpEmis, n.DataEmissao, n.Xml IS NOT NULL, n.Pendencia, n.CStat);
    IF v_tx THEN COMMIT; END IF;
END //

-- The accountant's month (p_Mes 1 to 12): the nfeProc of every note issued in it that the state
-- authorised (cancelled ones too), the events and the voidings registered in it. Tipo 'nfe',
-- 'evento' or 'inutilizacao'; Nome is the file's name. adm_: also the admin tool's.
DROP PROCEDURE IF EXISTS adm_ExportarNFCe //
CREATE PROCEDURE adm_ExportarNFCe(IN p_CodEmpresa INT, IN p_Ano INT, IN p_Mes INT)
    READS SQL DATA
BEGIN
    DECLARE v_ini DATETIME;
    DECLARE v_fim DATETIME;
    IF COALESCE(p_Mes, 0) NOT BETWEEN 1 AND 12 OR COALESCE(p_Ano, 0) NOT BETWEEN 2000 AND 2999 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Mês inválido.';
    END IF;
    -- The shop's month, as UTC bounds.
    SET v_ini = fn_UtcDaLoja(p_CodEmpresa, MAKEDATE(p_Ano, 1) + INTERVAL (p_Mes - 1) MONTH);
    SET v_fim = fn_UtcDaLoja(p_CodEmpresa, MAKEDATE(p_Ano, 1) + INTERVAL p_Mes MONTH);
    SELECT 'nfe' AS Tipo, CONCAT(n.Chave, '-nfce.xml') AS Nome, n.Xml, n.Serie, n.Numero
      FROM nfce n
     WHERE n.CodEmpresa = p_CodEmpresa AND n.Estatus IN ('autorizada', 'cancelada')
       AND n.DataEmissao >= v_ini AND n.DataEmissao < v_fim
    UNION ALL
    SELECT 'evento', CONCAT(ev.TpEvento, n.Chave, LPAD(ev.NSeq, 2, '0'), '-procEventoNFe.xml'), ev.Xml,
           n.Serie, n.Numero
      FROM nfce_evento ev
      JOIN nfce n ON n.NotaID = ev.NotaID
     WHERE ev.CodEmpresa = p_CodEmpresa AND ev.DataRegistro >= v_ini AND ev.DataRegistro < v_fim
    UNION ALL
    SELECT 'inutilizacao', CONCAT('inut-', LPAD(i.Serie, 3, '0'), '-', LPAD(i.NumeroInicial, 9, '0'), '-',
                                  LPAD(i.NumeroFinal, 9, '0'), '-procInutNFe.xml'), i.Xml, i.Serie,
           i.NumeroInicial
      FROM nfce_inutilizacao i
     WHERE i.CodEmpresa = p_CodEmpresa AND i.DataRegistro >= v_ini AND i.DataRegistro < v_fim
     ORDER BY 1 DESC, 4, 5;
END //

DROP PROCEDURE IF EXISTS SP_ExportarNFCe //
CREATE PROCEDURE SP_ExportarNFCe(IN p_Ano INT, IN p_Mes INT, IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    CALL adm_ExportarNFCe(p_CodEmpresa, p_Ano, p_Mes);
END //

-- The report "NFC-e emitidas": the notes issued in the period (p_Caixa 0: every register;
-- p_Estatus empty: every status) one per row, and each voided range as one row counting its
-- numbers (notes inside a range are counted by the range). Ordem sorts the statuses.
DROP PROCEDURE IF EXISTS adm_RelNFCeEmitidas //
CREATE PROCEDURE adm_RelNFCeEmitidas(IN p_CodEmpresa INT, IN p_Dtaini DATETIME, IN p_Dtafim DATETIME,
                                     IN p_Caixa INT, IN p_Estatus VARCHAR(20))
    READS SQL DATA
BEGIN
    -- The shop's days, as UTC bounds; the moments shown in the shop's zone.
    DECLARE v_ini DATETIME DEFAULT COALESCE(fn_UtcDaLoja(p_CodEmpresa, fn_Data(p_Dtaini)), '1000-01-01');
    DECLARE v_fim DATETIME DEFAULT COALESCE(fn_UtcDaLoja(p_CodEmpresa, fn_Data(p_Dtafim)), '9999-12-31 23:59:59');
    DECLARE v_estatus VARCHAR(20) DEFAULT COALESCE(p_Estatus, '');
    SELECT x.Ordem, x.Situacao, x.Serie, x.Numero, x.NumeroFinal, x.Quantidade, x.Data, x.NomeCaixa,
           x.Venda, x.Chave, CAST(x.Total AS DOUBLE) AS Total, x.Motivo
      FROM (
        SELECT FIELD(n.Estatus, 'autorizada', 'contingencia', 'pendente', 'rejeitada', 'cancelada') AS Ordem,
               CASE n.Estatus WHEN 'autorizada' THEN 'Autorizada'
                              WHEN 'contingencia' THEN 'Contingência pendente'
                              WHEN 'pendente' THEN 'Pendente'
                              WHEN 'rejeitada' THEN 'Rejeitada'
                              ELSE 'Cancelada' END AS Situacao,
               n.Serie, n.Numero, n.Numero AS NumeroFinal, 1 AS Quantidade,
               fn_NaLoja(p_CodEmpresa, n.DataEmissao) AS Data,
               c.NomeCaixa, n.CodPedido AS Venda, COALESCE(n.Chave, '') AS Chave,
               p.TotalPedido AS Total, n.Motivo
          FROM nfce n
          JOIN caixa c ON c.CaixaID = n.CaixaID
          JOIN pedido_venda p ON p.Codigo = n.CodPedido
         WHERE n.CodEmpresa = p_CodEmpresa AND n.Estatus <> 'inutilizada'
           AND n.DataEmissao BETWEEN v_ini AND v_fim
           AND (COALESCE(p_Caixa, 0) = 0 OR n.CaixaID = p_Caixa)
           AND (v_estatus = '' OR n.Estatus = v_estatus)
        UNION ALL
        SELECT 6, 'Inutilizada', i.Serie, i.NumeroInicial, i.NumeroFinal,
               i.NumeroFinal - i.NumeroInicial + 1, fn_NaLoja(p_CodEmpresa, i.DataRegistro), c.NomeCaixa, 0, '', 0, i.Justificativa
          FROM nfce_inutilizacao i
          JOIN nfce_serie s ON s.CodEmpresa = i.CodEmpresa AND s.Serie = i.Serie
          JOIN caixa c ON c.CaixaID = s.CaixaID
         WHERE i.CodEmpresa = p_CodEmpresa AND i.DataRegistro BETWEEN v_ini AND v_fim
           AND (COALESCE(p_Caixa, 0) = 0 OR s.CaixaID = p_Caixa)
           AND (v_estatus = '' OR v_estatus = 'inutilizada')
      ) x
     ORDER BY x.Ordem, x.Serie, x.Numero;
END //

DROP PROCEDURE IF EXISTS SP_RelNFCeEmitidas //
CREATE PROCEDURE SP_RelNFCeEmitidas(IN p_Dtaini DATETIME, IN p_Dtafim DATETIME, IN p_Caixa INT,
                                    IN p_Estatus VARCHAR(20), IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    CALL adm_RelNFCeEmitidas(p_CodEmpresa, p_Dtaini, p_Dtafim, p_Caixa, p_Estatus);
END //

DELIMITER ;
