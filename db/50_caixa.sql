-- Cash registers: the registry, opening, withdrawals, the server's totals of a movement,
-- closing and the closing report. A register is open while it has a movement without
-- DataFechamento; every sale and withdrawal belongs to that movement.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

DELIMITER //

DROP PROCEDURE IF EXISTS SP_InserirCaixa //
CREATE PROCEDURE SP_InserirCaixa(IN p_Nome VARCHAR(100), IN p_Local VARCHAR(100),
                                 IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    IF p_Nome IS NULL OR TRIM(p_Nome) = '' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe o nome do caixa.';
    END IF;
    IF EXISTS (SELECT 1 FROM caixa c WHERE c.CodEmpresa = p_CodEmpresa AND c.NomeCaixa = p_Nome) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Já existe um caixa com este nome.';
    END IF;
    INSERT INTO caixa (CodEmpresa, NomeCaixa, Localizacao)
    VALUES (p_CodEmpresa, p_Nome, COALESCE(p_Local, ''));
END //

DROP PROCEDURE IF EXISTS SP_AlterarCaixa //
CREATE PROCEDURE SP_AlterarCaixa(IN p_Nome VARCHAR(100), IN p_Local VARCHAR(100), IN p_Codigo INT,
                                 IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    IF p_Nome IS NULL OR TRIM(p_Nome) = '' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe o nome do caixa.';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM caixa c WHERE c.CaixaID = p_Codigo AND c.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Caixa não encontrado nesta empresa.';
    END IF;
    IF EXISTS (SELECT 1 FROM caixa c
                WHERE c.CodEmpresa = p_CodEmpresa AND c.NomeCaixa = p_Nome AND c.CaixaID <> p_Codigo) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Já existe um caixa com este nome.';
    END IF;
    UPDATE caixa c
       SET c.NomeCaixa = p_Nome, c.Localizacao = COALESCE(p_Local, '')
     WHERE c.CaixaID = p_Codigo AND c.CodEmpresa = p_CodEmpresa;
END //

-- A register that ever had a movement keeps its history and cannot be deleted.
-- Users assigned to a deleted register are left without one.
DROP PROCEDURE IF EXISTS SP_DeletarCaixa //
CREATE PROCEDURE SP_DeletarCaixa(IN p_Codigo INT, IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    IF NOT EXISTS (SELECT 1 FROM caixa c WHERE c.CaixaID = p_Codigo AND c.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Caixa não encontrado nesta empresa.';
    END IF;
    IF EXISTS (SELECT 1 FROM caixa_movimento m WHERE m.CaixaID = p_Codigo) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O caixa possui movimentos e não pode ser excluído.';
    END IF;
    DELETE c FROM caixa c WHERE c.CaixaID = p_Codigo AND c.CodEmpresa = p_CodEmpresa;
END //

-- Fechamento true: the registers with an open movement (for closing); false: all registers.
DROP PROCEDURE IF EXISTS Sp_ConsultarCaixa //
CREATE PROCEDURE Sp_ConsultarCaixa(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100), IN p_Fechamento TINYINT)
    READS SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    IF COALESCE(p_Fechamento, 0) <> 0 THEN
        SELECT c.CaixaID, c.NomeCaixa, c.Localizacao
          FROM caixa c
          JOIN caixa_movimento m ON m.CaixaID = c.CaixaID AND m.Aberto = 1
         WHERE c.CodEmpresa = p_CodEmpresa
         ORDER BY c.NomeCaixa, c.CaixaID;
    ELSE
        SELECT c.CaixaID, c.NomeCaixa, c.Localizacao
          FROM caixa c
         WHERE c.CodEmpresa = p_CodEmpresa
         ORDER BY c.NomeCaixa, c.CaixaID;
    END IF;
END //

-- Every register of the company with its state ('ABERTO' / 'FECHADO').
DROP PROCEDURE IF EXISTS SP_ConsultaCaixaCompleto //
CREATE PROCEDURE SP_ConsultaCaixaCompleto(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    SELECT c.CaixaID, c.NomeCaixa, c.Localizacao,
           IF(m.MovimentoID IS NULL, 'FECHADO', 'ABERTO') AS Situacao
      FROM caixa c
      LEFT JOIN caixa_movimento m ON m.CaixaID = c.CaixaID AND m.Aberto = 1
     WHERE c.CodEmpresa = p_CodEmpresa
     ORDER BY c.NomeCaixa, c.CaixaID;
END //

-- The company's open registers.
DROP PROCEDURE IF EXISTS SP_EstatusCaixa //
CREATE PROCEDURE SP_EstatusCaixa(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    SELECT c.CaixaID, c.NomeCaixa, m.MovimentoID, m.ValorInicial, m.DataHoraMovimento, m.CodFunc
      FROM caixa c
      JOIN caixa_movimento m ON m.CaixaID = c.CaixaID AND m.Aberto = 1
     WHERE c.CodEmpresa = p_CodEmpresa
     ORDER BY c.NomeCaixa, c.CaixaID;
END //

-- Starting amount of the register's open movement; no row when the register is closed.
DROP PROCEDURE IF EXISTS Sp_ValorInicial //
CREATE PROCEDURE Sp_ValorInicial(IN p_IdCaixa INT, IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    SELECT m.ValorInicial, m.MovimentoID, m.DataHoraMovimento
      FROM caixa_movimento m
     WHERE m.CaixaID = p_IdCaixa AND m.Aberto = 1 AND m.CodEmpresa = p_CodEmpresa;
END //

-- Opens a movement with a starting amount and an operator code (stored as sent).
-- Refused when the register is already open, except when its open movement started with 0 and
-- holds no sale and no withdrawal: the program treats such a register as closed, so opening it
-- again replaces the starting amount.
DROP PROCEDURE IF EXISTS SP_AbrirCaixa //
CREATE PROCEDURE SP_AbrirCaixa(IN p_Codigo INT, IN p_CodFunc INT, IN p_ValorInicial DOUBLE,
                               IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE v_movimento INT DEFAULT NULL;
    DECLARE v_inicial DOUBLE DEFAULT NULL;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    CALL adm_ConferirAliquotasIbsCbs(p_CodEmpresa); -- no year without IBS/CBS rates (98_ibscbs.sql)
    IF p_ValorInicial IS NULL OR p_ValorInicial < 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Valor inicial inválido.';
    END IF;
    IF @@in_transaction = 0 THEN
        START TRANSACTION;
        SET v_tx = 1;
    END IF;
    -- the register row serialises concurrent openings
    SELECT c.CaixaID INTO v_movimento
      FROM caixa c
     WHERE c.CaixaID = p_Codigo AND c.CodEmpresa = p_CodEmpresa
       FOR UPDATE;
    IF v_movimento IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Caixa não encontrado nesta empresa.';
    END IF;
    SET v_movimento = NULL;
    SELECT m.MovimentoID, m.ValorInicial INTO v_movimento, v_inicial
      FROM caixa_movimento m
     WHERE m.CaixaID = p_Codigo AND m.Aberto = 1
       FOR UPDATE;
    IF v_movimento IS NULL THEN
        INSERT INTO caixa_movimento (CodEmpresa, CaixaID, CodFunc, ValorInicial, DataHoraMovimento,
                                     TipoMovimento)
        VALUES (p_CodEmpresa, p_Codigo, COALESCE(p_CodFunc, 0), p_ValorInicial, NOW(), 'ABERTO');
    ELSEIF v_inicial = 0
           AND NOT EXISTS (SELECT 1 FROM pedido_venda p WHERE p.MovimentoID = v_movimento)
           AND NOT EXISTS (SELECT 1 FROM sangria s WHERE s.MovimentoID = v_movimento) THEN
        UPDATE caixa_movimento m
           SET m.ValorInicial = p_ValorInicial, m.CodFunc = COALESCE(p_CodFunc, 0),
               m.DataHoraMovimento = NOW()
         WHERE m.MovimentoID = v_movimento;
    ELSE
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O caixa já está aberto.';
    END IF;
    IF v_tx THEN COMMIT; END IF;
END //

-- Internal: the server's totals of one movement (finalised sales per means, change given and
-- withdrawals). Cheque is reported apart and also counted in Outros, the closing window having
-- no cheque box. Kept off the program's account by its prefix.
DROP PROCEDURE IF EXISTS adm_TotaisMovimento //
CREATE PROCEDURE adm_TotaisMovimento(IN p_Movimento INT,
                                     OUT o_Dinheiro DOUBLE, OUT o_Debito DOUBLE, OUT o_Credito DOUBLE,
                                     OUT o_Cheque DOUBLE, OUT o_Pix DOUBLE, OUT o_Outros DOUBLE,
                                     OUT o_Troco DOUBLE, OUT o_Sangria DOUBLE)
    READS SQL DATA
BEGIN
    SELECT CAST(COALESCE(SUM(p.Dinheiro), 0) AS DOUBLE),
           CAST(COALESCE(SUM(p.Debito), 0) AS DOUBLE),
           CAST(COALESCE(SUM(p.Credito), 0) AS DOUBLE),
           CAST(COALESCE(SUM(p.Cheque), 0) AS DOUBLE),
           CAST(COALESCE(SUM(p.Pix), 0) AS DOUBLE),
           CAST(COALESCE(SUM(p.Outros + p.Cheque), 0) AS DOUBLE),
           CAST(COALESCE(SUM(p.Troco), 0) AS DOUBLE)
      INTO o_Dinheiro, o_Debito, o_Credito, o_Cheque, o_Pix, o_Outros, o_Troco
      FROM pedido_venda p
     WHERE p.MovimentoID = p_Movimento AND p.Estatus = 'FINALIZADO';
    SELECT COALESCE(SUM(s.Valor), 0) INTO o_Sangria
      FROM sangria s
     WHERE s.MovimentoID = p_Movimento;
END //

-- Totals of the register's open movement; no row when the register is closed. Managers only: a
-- cashier counts the drawer without knowing what it should hold.
DROP PROCEDURE IF EXISTS SP_ResumoFinanceiro //
CREATE PROCEDURE SP_ResumoFinanceiro(IN p_IdCaixa INT, IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    DECLARE v_movimento INT DEFAULT NULL;
    DECLARE v_inicial DOUBLE DEFAULT 0;
    DECLARE v_dinheiro, v_debito, v_credito, v_cheque, v_pix, v_outros, v_troco, v_sangria DOUBLE;
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    SELECT m.MovimentoID, m.ValorInicial INTO v_movimento, v_inicial
      FROM caixa_movimento m
     WHERE m.CaixaID = p_IdCaixa AND m.Aberto = 1 AND m.CodEmpresa = p_CodEmpresa;
    IF v_movimento IS NOT NULL THEN
        CALL adm_TotaisMovimento(v_movimento, v_dinheiro, v_debito, v_credito, v_cheque, v_pix,
                                 v_outros, v_troco, v_sangria);
        SELECT v_debito AS TotalDebito, v_credito AS TotalCredito, v_dinheiro AS TotalDinheiro,
               v_pix AS TotalPix, v_outros AS TotalOutros, v_troco AS TotalTroco,
               v_sangria AS Sangria, v_cheque AS TotalCheque, v_inicial AS ValorInicial,
               v_movimento AS MovimentoID;
    END IF;
END //

-- Closes the register's open movement with the counted amounts (and keeps the server's totals
-- of that moment beside them). Caixa arrives as a floating value of the integer key. What a
-- till left behind is settled first (adm_EncerrarPendencias: an order left open is removed when
-- empty or cancelled when idle, a paid one not yet written off is written off), so no sale stays
-- open past its movement and the totals count every finalised sale. A sale still in progress at
-- a till refuses the closing ("Há uma venda em andamento neste caixa.").
DROP PROCEDURE IF EXISTS SP_FechamentoCaixa //
CREATE PROCEDURE SP_FechamentoCaixa(IN p_ValorFinal DOUBLE, IN p_Dinheiro DOUBLE, IN p_Debito DOUBLE,
                                    IN p_Credito DOUBLE, IN p_Pix DOUBLE, IN p_Outros DOUBLE,
                                    IN p_Saida DOUBLE, IN p_Troco DOUBLE, IN p_Sangria DOUBLE,
                                    IN p_Caixa DOUBLE, IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE v_caixa INT DEFAULT CAST(ROUND(COALESCE(p_Caixa, 0)) AS INT);
    DECLARE v_movimento INT DEFAULT NULL;
    DECLARE v_dinheiro, v_debito, v_credito, v_cheque, v_pix, v_outros, v_troco, v_sangria DOUBLE;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    IF @@in_transaction = 0 THEN
        START TRANSACTION;
        SET v_tx = 1;
    END IF;
    SELECT m.MovimentoID INTO v_movimento
      FROM caixa_movimento m
     WHERE m.CaixaID = v_caixa AND m.Aberto = 1 AND m.CodEmpresa = p_CodEmpresa
       FOR UPDATE;
    IF v_movimento IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O caixa não está aberto.';
    END IF;
    CALL adm_EncerrarPendencias(v_movimento, p_CodEmpresa, NULL);
    CALL adm_TotaisMovimento(v_movimento, v_dinheiro, v_debito, v_credito, v_cheque, v_pix,
                             v_outros, v_troco, v_sangria);
    UPDATE caixa_movimento m
       SET m.ValorFinal = COALESCE(p_ValorFinal, 0),
           m.Dinheiro = COALESCE(p_Dinheiro, 0),
           m.Debito = COALESCE(p_Debito, 0),
           m.Credito = COALESCE(p_Credito, 0),
           m.Pix = COALESCE(p_Pix, 0),
           m.Outros = COALESCE(p_Outros, 0),
           m.Cheque = 0,
           m.Saida = COALESCE(p_Saida, 0),
           m.Troco = COALESCE(p_Troco, 0),
           m.Sangria = COALESCE(p_Sangria, 0),
           m.SistemaDinheiro = v_dinheiro,
           m.SistemaDebito = v_debito,
           m.SistemaCredito = v_credito,
           m.SistemaCheque = v_cheque,
           m.SistemaPix = v_pix,
           m.SistemaOutros = v_outros,
           m.SistemaTroco = v_troco,
           m.SistemaSangria = v_sangria,
           m.DataFechamento = NOW(),
           m.TipoMovimento = 'FECHADO'
     WHERE m.MovimentoID = v_movimento;
    IF v_tx THEN COMMIT; END IF;
END //

-- Movements of one register (Caixa 0: every register) opened within the period, with the
-- counted amounts and the totals: Entradas = opening + every means received,
-- Saidas = withdrawals + change + other outgoings, Fechamento = Entradas - Saidas.
DROP PROCEDURE IF EXISTS SP_RelatorioFechamento //
CREATE PROCEDURE SP_RelatorioFechamento(IN p_dtaini DATETIME, IN p_dtafim DATETIME,
                                        IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100), IN p_Caixa INT)
    READS SQL DATA
BEGIN
    DECLARE v_cx_de INT DEFAULT IF(COALESCE(p_Caixa, 0) = 0, -2147483648, p_Caixa);
    DECLARE v_cx_ate INT DEFAULT IF(COALESCE(p_Caixa, 0) = 0, 2147483647, p_Caixa);
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    SELECT m.CaixaID, m.Cheque, m.CodFunc, m.Credito, m.DataFechamento, m.DataHoraMovimento,
           m.Debito, m.Dinheiro, m.Pix, m.Sangria, m.MovimentoID, m.Outros, m.Saida,
           m.TipoMovimento, m.Troco, m.ValorFinal, m.ValorInicial,
           m.ValorInicial + m.Dinheiro + m.Debito + m.Credito + m.Cheque + m.Pix + m.Outros AS Entradas,
           m.Sangria + m.Troco + m.Saida AS Saidas,
           (m.ValorInicial + m.Dinheiro + m.Debito + m.Credito + m.Cheque + m.Pix + m.Outros)
             - (m.Sangria + m.Troco + m.Saida) AS Fechamento,
           c.NomeCaixa
      FROM caixa_movimento m
      JOIN caixa c ON c.CaixaID = m.CaixaID
     WHERE m.CodEmpresa = p_CodEmpresa
       AND m.CaixaID BETWEEN v_cx_de AND v_cx_ate
       AND m.DataHoraMovimento BETWEEN COALESCE(p_dtaini, '1000-01-01')
                                   AND COALESCE(p_dtafim, '9999-12-31 23:59:59')
     ORDER BY m.DataHoraMovimento, m.MovimentoID;
END //

-- Records a withdrawal on the register's open movement. Refused on a closed register, for an
-- amount that is not positive or for an operator code that is no user of the company. The same
-- withdrawal sent again is recorded once: by its key (SP_DefinirChave; a key already stored
-- answers as stored, without spending a consent) or, without one, by its movement, moment,
-- amount, reason and operator.
DROP PROCEDURE IF EXISTS Sp_InserirSangria //
CREATE PROCEDURE Sp_InserirSangria(IN p_Data DATETIME, IN p_Valor DOUBLE, IN p_Motivo VARCHAR(255),
                                   IN p_Operador INT, IN p_Caixa INT,
                                   IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
corpo: BEGIN
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE v_chave CHAR(32) CHARACTER SET ascii DEFAULT fn_TomarChave();
    DECLARE v_movimento INT DEFAULT NULL;
    DECLARE EXIT HANDLER FOR 1062
    BEGIN
        -- the same key stored meanwhile by the first try: that withdrawal stands
        IF v_tx THEN ROLLBACK; ELSE RESIGNAL; END IF;
    END;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    -- the same withdrawal sent again is no new one: it needs no second consent
    IF v_chave IS NOT NULL AND EXISTS (SELECT 1 FROM sangria s
                                        WHERE s.CodEmpresa = p_CodEmpresa AND s.Chave = v_chave) THEN
        CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
        LEAVE corpo;
    END IF;
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    IF p_Valor IS NULL OR p_Valor <= 0 OR NOT fn_EmCentavos(p_Valor) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Valor da sangria deve ser maior que zero.';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM usuario u WHERE u.Codigo = p_Operador AND u.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Operador não encontrado nesta empresa.';
    END IF;
    IF @@in_transaction = 0 THEN
        START TRANSACTION;
        SET v_tx = 1;
    END IF;
    -- spent inside the transaction: a refusal below or a retry keeps it
    CALL VerificaConsentimento(p_CodEmpresa, p_CodCnpj);
    SELECT m.MovimentoID INTO v_movimento
      FROM caixa_movimento m
     WHERE m.CaixaID = p_Caixa AND m.Aberto = 1 AND m.CodEmpresa = p_CodEmpresa
      LOCK IN SHARE MODE;
    IF v_movimento IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O caixa está fechado.';
    END IF;
    IF v_chave IS NOT NULL OR fn_Data(p_Data) IS NULL OR NOT EXISTS (
        SELECT 1 FROM sangria s
         WHERE s.MovimentoID = v_movimento AND s.DataHora = fn_Data(p_Data) AND s.Valor = p_Valor
           AND s.Motivo = COALESCE(p_Motivo, '') AND s.Operador = p_Operador) THEN
        INSERT INTO sangria (CodEmpresa, CaixaID, MovimentoID, DataHora, Valor, Motivo, Operador, Chave)
        VALUES (p_CodEmpresa, p_Caixa, v_movimento, COALESCE(fn_Data(p_Data), NOW()), p_Valor,
                COALESCE(p_Motivo, ''), p_Operador, v_chave);
    END IF;
    IF v_tx THEN COMMIT; END IF;
END //

-- The withdrawals of the register's open movement, oldest first: what a till reads back when
-- the answer to a withdrawal was lost. No row when the register is closed.
DROP PROCEDURE IF EXISTS SP_ConsultaSangrias //
CREATE PROCEDURE SP_ConsultaSangrias(IN p_Caixa INT, IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    SELECT s.SangriaID, s.DataHora, s.Valor, s.Motivo, s.Operador, s.MovimentoID, s.Chave
      FROM sangria s
      JOIN caixa_movimento m ON m.MovimentoID = s.MovimentoID AND m.Aberto = 1
     WHERE m.CaixaID = p_Caixa AND m.CodEmpresa = p_CodEmpresa
     ORDER BY s.SangriaID;
END //

-- The register's latest movement (open or closed) with its counted amounts: what the closing
-- reads back when the answer to it was lost. No row for a register never opened.
DROP PROCEDURE IF EXISTS SP_ConsultaMovimentoCaixa //
CREATE PROCEDURE SP_ConsultaMovimentoCaixa(IN p_IdCaixa INT, IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    SELECT m.MovimentoID, m.CaixaID, m.TipoMovimento, m.DataHoraMovimento, m.DataFechamento,
           m.ValorInicial, m.ValorFinal, m.Dinheiro, m.Debito, m.Credito, m.Pix, m.Outros,
           m.Saida, m.Troco, m.Sangria
      FROM caixa_movimento m
     WHERE m.CaixaID = p_IdCaixa AND m.CodEmpresa = p_CodEmpresa
     ORDER BY m.MovimentoID DESC
     LIMIT 1;
END //

-- Records a manual opening of the register's cash drawer (the till's "F8 - Abrir Gaveta") under
-- the supervisor's consent given on this connection, which it consumes: the user logged in on the
-- connection, the reason and the moment, in the register's open movement. The till pulses the
-- drawer only after this succeeded. Refused for a register of another company or a closed one;
-- a refusal leaves the consent unused.
DROP PROCEDURE IF EXISTS SP_AbrirGaveta //
CREATE PROCEDURE SP_AbrirGaveta(IN p_Caixa INT, IN p_Motivo VARCHAR(255),
                                IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE v_movimento INT DEFAULT NULL;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    IF @@in_transaction = 0 THEN
        START TRANSACTION;
        SET v_tx = 1;
    END IF;
    CALL VerificaConsentimento(p_CodEmpresa, p_CodCnpj);
    IF NOT EXISTS (SELECT 1 FROM caixa c WHERE c.CaixaID = p_Caixa AND c.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Caixa não encontrado nesta empresa.';
    END IF;
    SELECT m.MovimentoID INTO v_movimento
      FROM caixa_movimento m
     WHERE m.CaixaID = p_Caixa AND m.Aberto = 1 AND m.CodEmpresa = p_CodEmpresa
      LOCK IN SHARE MODE;
    IF v_movimento IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O caixa está fechado.';
    END IF;
    INSERT INTO gaveta_abertura (CodEmpresa, CaixaID, MovimentoID, Usuario, Motivo, DataHora)
    SELECT p_CodEmpresa, p_Caixa, v_movimento, s.Usuario, COALESCE(p_Motivo, ''), NOW()
      FROM sessao s
     WHERE s.Token = CONVERT(@tilvar_sessao USING ascii) COLLATE ascii_bin AND s.Token <> ''
       AND s.Conexao = CONNECTION_ID();
    IF v_tx THEN COMMIT; END IF;
END //

DELIMITER ;
