-- A sale belongs to its till: the register it was started on and the operator who started it.
-- Only a session of that operator, whose register it is, writes to it (items, removal of an
-- item, payment, stock write-off, cancellation), and every moment of a sale is the server's.
-- The procedures of 40_venda.sql call these checks; they are kept off the program's account by
-- their prefix.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

DELIMITER //

-- The moment of a sale write (its start, an item's activity, payment, cancellation, write-off):
-- the server's own clock. SYSDATE(), not NOW(): NOW() follows the session's `timestamp`, which
-- any connection may set (SET timestamp = ...), SYSDATE() does not. A moment sent by the program
-- is not taken: a workstation's clock may be wrong, or set back on purpose.
-- The offline till's replay will be the one exception: writing under its till's own credential,
-- the moment it journaled is to be taken here, and only within the bounds of that till's outage.
CREATE OR REPLACE FUNCTION fn_MomentoVenda(p_Informado DATETIME)
    RETURNS DATETIME
    NOT DETERMINISTIC NO SQL
BEGIN
    RETURN SYSDATE();
END //

-- Who writes a sale on this connection: the user logged in on it for the company of these keys
-- and that user's register as it stands now (usuario.Caixa; NULL for none). The session check
-- of VerificaSessao, in the same one read; a connection without a session is refused as there.
-- The offline till's replay will write under its till's own credential: its register will be
-- that credential's, found here.
DROP PROCEDURE IF EXISTS adm_OperadorDaSessao //
CREATE PROCEDURE adm_OperadorDaSessao(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100),
                                      OUT p_Usuario INT, OUT p_Caixa INT)
    READS SQL DATA
BEGIN
    SELECT MAX(u.Codigo), MAX(u.Caixa) INTO p_Usuario, p_Caixa
      FROM sessao s
      JOIN usuario u ON u.Codigo = s.Usuario AND u.CodEmpresa = s.CodEmpresa
      JOIN empresa e ON e.CodigoEmpresa = s.CodEmpresa
      JOIN conta_empresa ce ON ce.CodEmpresa = e.CodigoEmpresa
     WHERE s.Token = CONVERT(@tilvar_sessao USING ascii) COLLATE ascii_bin AND s.Token <> ''
       AND s.Conexao = CONNECTION_ID() AND s.CodEmpresa = p_CodEmpresa
       AND e.Cnpj = REGEXP_REPLACE(p_CodCnpj, '[^0-9]', '') AND e.Estatus = 'ATIVO'
       AND ce.Conta = CONVERT(SUBSTRING_INDEX(USER(), '@', 1) USING ascii) COLLATE ascii_bin;
    IF p_Usuario IS NULL THEN
        CALL adm_VerificaSessao(p_CodEmpresa, p_CodCnpj, 0); -- says why
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Sessão não iniciada: entre com usuário e senha.';
    END IF;
END //

-- Refuses a write to an order that is not this session's (adm_OperadorDaSessao): an order of
-- another register, or of this register started by another operator. The order's register and
-- operator never change after its start, so no lock is needed; the caller locks what it writes.
DROP PROCEDURE IF EXISTS adm_VerificaVendaDoCaixa //
CREATE PROCEDURE adm_VerificaVendaDoCaixa(IN p_Codigo INT, IN p_CodEmpresa INT,
                                          IN p_Usuario INT, IN p_Caixa INT)
    READS SQL DATA
BEGIN
    DECLARE v_achado INT DEFAULT 0;
    DECLARE v_caixa INT DEFAULT NULL;
    DECLARE v_vendedor INT DEFAULT NULL;
    SELECT COUNT(*), MAX(p.CaixaID), MAX(p.Vendedor) INTO v_achado, v_caixa, v_vendedor
      FROM pedido_venda p
     WHERE p.Codigo = p_Codigo AND p.CodEmpresa = p_CodEmpresa;
    IF v_achado = 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Venda não encontrada.';
    END IF;
    IF NOT (v_caixa <=> p_Caixa) THEN
        SIGNAL SQLSTATE '45000'
            SET MESSAGE_TEXT = 'Esta venda pertence a outro caixa: somente o caixa em que foi iniciada pode alterá-la.';
    END IF;
    IF NOT (v_vendedor <=> p_Usuario) THEN
        SIGNAL SQLSTATE '45000'
            SET MESSAGE_TEXT = 'Esta venda pertence a outro operador: somente quem a iniciou pode alterá-la.';
    END IF;
END //

DELIMITER ;
