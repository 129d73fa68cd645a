-- Point of sale: sale orders, their items, payment, stock write-off, cancellation, the barcode
-- lookup for sale and the sales reports.
-- Order status: 'ABERTO' -> 'FINALIZADO' (paid) or 'CANCELADO'. Only open orders change.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

DELIMITER //

-- Internal: locks an order of the company for the caller's transaction, refusing an unknown
-- order or one no longer open. Kept off the program's account by its prefix.
DROP PROCEDURE IF EXISTS adm_TravaPedidoAberto //
CREATE PROCEDURE adm_TravaPedidoAberto(IN p_Codigo INT, IN p_CodEmpresa INT)
    READS SQL DATA
BEGIN
    DECLARE v_estatus VARCHAR(10) DEFAULT NULL;
    SELECT p.Estatus INTO v_estatus
      FROM pedido_venda p
     WHERE p.Codigo = p_Codigo AND p.CodEmpresa = p_CodEmpresa
       FOR UPDATE;
    IF v_estatus IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Venda não encontrada.';
    END IF;
    IF v_estatus = 'FINALIZADO' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A venda já foi finalizada.';
    END IF;
    IF v_estatus <> 'ABERTO' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A venda não está em aberto.';
    END IF;
END //

-- Internal: writes off up to p_Lote (NULL: all) of a finalised order's items not yet written off,
-- in the caller's transaction; the call that finds none left marks the order written off
-- (p_Feito = 1). A written-off order is left as it is. An item is written off at most once: its
-- movement row is unique per order and item.
DROP PROCEDURE IF EXISTS adm_BaixaEstoqueLote //
CREATE PROCEDURE adm_BaixaEstoqueLote(IN p_Codigo INT, IN p_CodEmpresa INT, IN p_Lote INT,
                                      OUT p_Feito TINYINT)
    MODIFIES SQL DATA
BEGIN
    DECLARE v_estatus VARCHAR(10) DEFAULT NULL;
    DECLARE v_baixado TINYINT DEFAULT 0;
    DECLARE v_usuario VARCHAR(100) DEFAULT '';
    DECLARE v_fim TINYINT DEFAULT 0;
    DECLARE v_feitos INT DEFAULT 0;
    DECLARE v_item INT;
    DECLARE v_produto INT;
    DECLARE v_embalagem INT;
    DECLARE v_barras VARCHAR(50);
    DECLARE v_qtd DECIMAL(15,3);
    DECLARE v_saldo DECIMAL(15,3);
    DECLARE c_itens CURSOR FOR
        SELECT i.CodItem, i.Produto, i.IdEmbalagem, i.CodBarras, i.Quantidade
          FROM pedido_item i
         WHERE i.CodPedido = p_Codigo
           AND NOT EXISTS (SELECT 1 FROM estoque_movimento m
                            WHERE m.CodPedido = i.CodPedido AND m.CodItem = i.CodItem)
         ORDER BY i.Produto, i.CodItem;
    DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_fim = 1;
    SET p_Feito = 0;
    SELECT p.Estatus, p.EstoqueBaixado, p.NomeVendedor INTO v_estatus, v_baixado, v_usuario
      FROM pedido_venda p
     WHERE p.Codigo = p_Codigo AND p.CodEmpresa = p_CodEmpresa
       FOR UPDATE;
    IF v_estatus IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Venda não encontrada.';
    END IF;
    IF v_estatus <> 'FINALIZADO' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Somente uma venda finalizada baixa o estoque.';
    END IF;
    IF v_baixado = 0 THEN
        OPEN c_itens;
        itens: LOOP
            IF v_feitos >= COALESCE(p_Lote, v_feitos + 1) THEN
                LEAVE itens;
            END IF;
            FETCH c_itens INTO v_item, v_produto, v_embalagem, v_barras, v_qtd;
            IF v_fim THEN
                LEAVE itens;
            END IF;
            UPDATE produto pr SET pr.EstoqueAtual = pr.EstoqueAtual - v_qtd
             WHERE pr.Codigo = v_produto AND pr.CodEmpresa = p_CodEmpresa;
            SELECT pr.EstoqueAtual INTO v_saldo FROM produto pr WHERE pr.Codigo = v_produto;
            INSERT INTO estoque_movimento (CodEmpresa, Produto, IdEmbalagem, CodBarras, Tipo, Quantidade,
                                           SaldoApos, NF, CodPedido, CodItem, Motivo, Usuario, DataHora)
            VALUES (p_CodEmpresa, v_produto, v_embalagem, v_barras, 'V', -v_qtd,
                    v_saldo, p_Codigo, p_Codigo, v_item, 'Venda', v_usuario, fn_MomentoVenda(NULL));
            SET v_feitos = v_feitos + 1;
        END LOOP;
        CLOSE c_itens;
        IF v_fim THEN
            UPDATE pedido_venda p SET p.EstoqueBaixado = 1 WHERE p.Codigo = p_Codigo;
            SET p_Feito = 1;
        END IF;
    ELSE
        SET p_Feito = 1;
    END IF;
END //

-- Internal: writes a finalised order's items off the stock, once, in the caller's transaction.
DROP PROCEDURE IF EXISTS adm_BaixaEstoquePedido //
CREATE PROCEDURE adm_BaixaEstoquePedido(IN p_Codigo INT, IN p_CodEmpresa INT)
    MODIFIES SQL DATA
BEGIN
    DECLARE v_feito TINYINT DEFAULT 0;
    CALL adm_BaixaEstoqueLote(p_Codigo, p_CodEmpresa, NULL, v_feito);
END //

-- Internal: settles what a movement left behind when a till lost track of it (the connection
-- or the program died before the till learned the order's number, or before it wrote the stock
-- off): an open order without items is removed (it never was a sale), an open order with items
-- is cancelled as 'VENDA INTERROMPIDA', and a finalised order not yet written off is written off.
-- A sale in progress is never destroyed: an open order with items counts as a leftover only when
-- it is idle longer than 'VendaOciosaMinutos' or, with p_Vendedor (a sale start), is the caller's
-- own (created by this session, or by this operator: the same till started again after a crash).
-- Any other is refused with "Há uma venda em andamento neste caixa." (the closing passes NULL).
-- Runs inside the caller's transaction; the movement's open orders are locked first, so an item
-- being added waits or is waited for.
DROP PROCEDURE IF EXISTS adm_EncerrarPendencias //
CREATE PROCEDURE adm_EncerrarPendencias(IN p_Movimento INT, IN p_CodEmpresa INT, IN p_Vendedor INT)
    MODIFIES SQL DATA
BEGIN
    DECLARE v_fim TINYINT DEFAULT 0;
    DECLARE v_pedido INT;
    DECLARE v_abertos INT DEFAULT 0;
    DECLARE v_minutos INT DEFAULT NULL;
    DECLARE v_limite DATETIME;
    DECLARE v_no VARCHAR(100) CHARACTER SET ascii DEFAULT fn_SessaoNo();
    DECLARE c_pendentes CURSOR FOR
        SELECT p.Codigo
          FROM pedido_venda p
         WHERE p.MovimentoID = p_Movimento AND p.Estatus = 'FINALIZADO' AND p.EstoqueBaixado = 0
         ORDER BY p.Codigo;
    DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_fim = 1;
    SELECT CAST(c.Valor AS INT) INTO v_minutos FROM configuracao c WHERE c.Chave = 'VendaOciosaMinutos';
    SET v_limite = fn_MomentoVenda(NULL) - INTERVAL GREATEST(COALESCE(v_minutos, 30), 1) MINUTE;
    SELECT COUNT(*) INTO v_abertos
      FROM pedido_venda p
     WHERE p.MovimentoID = p_Movimento AND p.Estatus = 'ABERTO'
       FOR UPDATE;
    SET v_fim = 0;
    IF v_abertos > 0 THEN
        IF EXISTS (SELECT 1 FROM pedido_venda p
                    WHERE p.MovimentoID = p_Movimento AND p.Estatus = 'ABERTO'
                      AND p.UltimaAtividade >= v_limite
                      AND NOT (p_Vendedor IS NOT NULL
                               AND (p.Vendedor = p_Vendedor
                                    OR (p.ConexaoID = CONNECTION_ID()
                                        AND p.ConexaoServidor = v_no)))
                      AND EXISTS (SELECT 1 FROM pedido_item i WHERE i.CodPedido = p.Codigo)) THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Há uma venda em andamento neste caixa.';
        END IF;
        DELETE p FROM pedido_venda p
         WHERE p.MovimentoID = p_Movimento AND p.Estatus = 'ABERTO' AND p.CodEmpresa = p_CodEmpresa
           AND NOT EXISTS (SELECT 1 FROM pedido_item i WHERE i.CodPedido = p.Codigo);
        UPDATE pedido_venda p
           SET p.Estatus = 'CANCELADO',
               p.CanceladoPor = NULL,
               p.NomeCancelamento = '',
               p.MotivoCancelamento = 'VENDA INTERROMPIDA',
               p.DataCancelamento = fn_MomentoVenda(NULL)
         WHERE p.MovimentoID = p_Movimento AND p.Estatus = 'ABERTO' AND p.CodEmpresa = p_CodEmpresa;
    END IF;
    OPEN c_pendentes;
    pendentes: LOOP
        FETCH c_pendentes INTO v_pedido;
        IF v_fim THEN
            LEAVE pendentes;
        END IF;
        CALL adm_BaixaEstoquePedido(v_pedido, p_CodEmpresa);
    END LOOP;
    CLOSE c_pendentes;
END //

-- Creates an open sale order on the register's open movement, owned by the calling session
-- (connection id and its session's node) and sold by the user logged in on it (p_Vendedor is not
-- trusted: the session says who sells). The register is the session's (the operator's own,
-- adm_OperadorDaSessao): a p_Caixa naming another is refused. The moment is the server's
-- (fn_MomentoVenda; p_Data is not taken). Refused when the register is not the company's or is
-- closed. A register serves one sale at a time: what this till left open or unwritten, and what
-- any till left idle, is settled first; another till's sale in progress refuses the start
-- (adm_EncerrarPendencias).
DROP PROCEDURE IF EXISTS SP_InserirPedidoVenda //
CREATE PROCEDURE SP_InserirPedidoVenda(IN p_Data DATETIME, IN p_Vendedor INT, IN p_Cliente INT,
                                       IN p_TotalDesconto DECIMAL(19,4), IN p_TotalPedido DECIMAL(19,4),
                                       IN p_Caixa INT, IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE v_movimento INT DEFAULT NULL;
    DECLARE v_vendedor INT DEFAULT NULL;
    DECLARE v_caixa INT DEFAULT NULL;
    DECLARE v_nome VARCHAR(100) DEFAULT NULL;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    CALL adm_OperadorDaSessao(p_CodEmpresa, p_CodCnpj, v_vendedor, v_caixa);
    IF v_caixa IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Este operador não tem um caixa definido.';
    END IF;
    IF NOT (p_Caixa <=> v_caixa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O caixa informado não é o caixa deste operador.';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM caixa c WHERE c.CaixaID = v_caixa AND c.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Caixa não encontrado nesta empresa.';
    END IF;
    CALL adm_ConferirAliquotasIbsCbs(p_CodEmpresa); -- a register left open into a year without rates
    SELECT u.Nome INTO v_nome
      FROM usuario u
     WHERE u.Codigo = v_vendedor AND u.CodEmpresa = p_CodEmpresa;
    IF v_nome IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Operador não encontrado nesta empresa.';
    END IF;
    IF @@in_transaction = 0 THEN
        START TRANSACTION;
        SET v_tx = 1;
    END IF;
    SELECT m.MovimentoID INTO v_movimento
      FROM caixa_movimento m
     WHERE m.CaixaID = v_caixa AND m.Aberto = 1
      LOCK IN SHARE MODE;
    IF v_movimento IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O caixa está fechado.';
    END IF;
    CALL adm_EncerrarPendencias(v_movimento, p_CodEmpresa, v_vendedor);
    INSERT INTO pedido_venda (CodEmpresa, CaixaID, MovimentoID, Vendedor, NomeVendedor, Cliente, Data,
                              TotalDesconto, TotalPedido, Estatus, UltimaAtividade, ConexaoID,
                              ConexaoServidor)
    VALUES (p_CodEmpresa, v_caixa, v_movimento, v_vendedor, v_nome, COALESCE(p_Cliente, 0),
            fn_MomentoVenda(p_Data), 0, 0, 'ABERTO', fn_MomentoVenda(NULL), CONNECTION_ID(),
            fn_SessaoNo());
    IF v_tx THEN COMMIT; END IF;
END //

-- The calling session's open orders, oldest first (the last row is the newest). Other
-- sessions' orders are never returned; the cost depends on this session's open orders only.
DROP PROCEDURE IF EXISTS SP_ConsultaPedidos //
CREATE PROCEDURE SP_ConsultaPedidos(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    DECLARE v_no VARCHAR(100) CHARACTER SET ascii;
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    SET v_no = fn_SessaoNo();
    SELECT p.Codigo, p.Data, p.Vendedor, p.CaixaID AS Caixa, p.Cliente, p.TotalPedido
      FROM pedido_venda p
     WHERE p.CodEmpresa = p_CodEmpresa
       AND p.ConexaoID = CONNECTION_ID()
       AND p.Estatus = 'ABERTO'
       AND p.ConexaoServidor = v_no
     ORDER BY p.Codigo;
END //

-- Appends an item to an open order; the item number is the order's next number (1, 2, 3...).
-- The server prices it: the unit price is the packaging's (selling price less its discount) or,
-- for a scale label, the product's; the total is the label's amount per label or quantity x unit
-- price, rounded to the cent (half up). ValorUnitario and Total sent are not trusted (the stored
-- ones are the server's), and the till gives no item discount: Desconto must be 0. Quantities
-- are positive: through a packaging Quantidade = factor x QuantTela, through a label a whole
-- number of labels. The product must be the company's and the one the barcode names.
-- With a key (SP_DefinirChave) the same ring-up sent again is stored once. Only the order's own
-- session writes to it (adm_VerificaVendaDoCaixa: its register and its operator).
DROP PROCEDURE IF EXISTS SP_InserirItemPedidoVenda //
CREATE PROCEDURE SP_InserirItemPedidoVenda(IN p_CodigoPedido INT, IN p_Produto INT,
                                           IN p_Quantidade DECIMAL(15,3), IN p_QuantTela DECIMAL(15,3),
                                           IN p_ValorUnitario DECIMAL(19,4),
                                           IN p_Desconto DECIMAL(19,4), IN p_Total DECIMAL(19,4),
                                           IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100),
                                           IN p_CodBarras VARCHAR(100))
    MODIFIES SQL DATA
corpo: BEGIN
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE v_chave CHAR(32) CHARACTER SET ascii DEFAULT fn_TomarChave();
    DECLARE v_descricao VARCHAR(150) DEFAULT NULL;
    DECLARE v_unidade VARCHAR(10) DEFAULT 'UN';
    DECLARE v_preco DECIMAL(19,4) DEFAULT NULL;
    DECLARE v_embalagem INT DEFAULT NULL;
    DECLARE v_produto_emb INT DEFAULT NULL;
    DECLARE v_unidade_emb VARCHAR(10) DEFAULT NULL;
    DECLARE v_fator INT DEFAULT 1;
    DECLARE v_unitario DECIMAL(19,4) DEFAULT NULL;
    DECLARE v_produto_etq INT DEFAULT NULL;
    DECLARE v_qtd_etq DECIMAL(15,3) DEFAULT NULL;
    DECLARE v_total_etq DECIMAL(19,4) DEFAULT NULL;
    DECLARE v_etiquetas DECIMAL(15,3);
    DECLARE v_total DECIMAL(19,4);
    DECLARE v_item INT DEFAULT NULL;
    DECLARE v_usuario INT DEFAULT NULL;
    DECLARE v_caixa INT DEFAULT NULL;
    DECLARE EXIT HANDLER FOR 1062
    BEGIN
        -- the same key stored meanwhile by the first try: that item stands
        IF v_tx THEN ROLLBACK; ELSE RESIGNAL; END IF;
    END;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    CALL adm_OperadorDaSessao(p_CodEmpresa, p_CodCnpj, v_usuario, v_caixa);
    IF p_Quantidade IS NULL OR p_QuantTela IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Quantidade do item não informada.';
    END IF;
    -- A sale only adds goods: taking one back is a cancellation, under a supervisor.
    IF p_Quantidade <= 0 OR p_QuantTela <= 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Quantidade inválida.';
    END IF;
    IF p_Total < 0 OR p_ValorUnitario < 0 OR COALESCE(p_Desconto, 0) <> 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Valor do item inválido.';
    END IF;
    -- The product and the packaging the barcode names (if any) in one read.
    SELECT p.Descricao, p.unidade, p.PrecoVenda, b.id_embalagem, b.Produto, b.Embalagem, b.Fator,
           fn_PrecoUnitario(p.PrecoVenda, b.Desconto)
      INTO v_descricao, v_unidade, v_preco, v_embalagem, v_produto_emb, v_unidade_emb, v_fator,
           v_unitario
      FROM produto p
      LEFT JOIN embalagem b
        ON b.CodEmpresa = p.CodEmpresa AND b.CodigoBarras = p_CodBarras COLLATE utf8mb4_nopad_bin
     WHERE p.Codigo = p_Produto AND p.CodEmpresa = p_CodEmpresa;
    IF v_descricao IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Produto não encontrado nesta empresa.';
    END IF;
    IF v_embalagem IS NOT NULL THEN
        IF v_produto_emb <> p_Produto THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O código de barras pertence a outro produto.';
        END IF;
        IF p_Quantidade <> v_fator * p_QuantTela THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Quantidade do item não confere com a embalagem.';
        END IF;
        SET v_total = ROUND(p_Quantidade * v_unitario, 2);
    ELSE
        -- A scale label: its amount per label, the labels counted by its kilograms.
        CALL adm_LerEtiqueta(p_CodBarras, p_CodEmpresa, v_produto_etq, v_qtd_etq, v_total_etq);
        IF v_produto_etq IS NOT NULL THEN
            IF v_produto_etq <> p_Produto THEN
                SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O código de barras pertence a outro produto.';
            END IF;
            SET v_etiquetas = ROUND(p_Quantidade / v_qtd_etq);
            IF v_etiquetas < 1 OR v_etiquetas * v_qtd_etq <> p_Quantidade THEN
                SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Quantidade do item não confere com a etiqueta.';
            END IF;
            SET v_unitario = v_preco;
            SET v_total = ROUND(v_total_etq * v_etiquetas, 2);
        ELSE
            -- a code that names no packaging of the company: the product's own price
            SET v_unitario = v_preco;
            SET v_total = ROUND(p_Quantidade * v_unitario, 2);
        END IF;
    END IF;
    IF NOT fn_QuantidadeValida(v_unidade, p_Quantidade, p_QuantTela) THEN
        SIGNAL SQLSTATE '45000'
            SET MESSAGE_TEXT = 'Quantidade fracionada somente para produtos vendidos por peso (KG).';
    END IF;
    IF @@in_transaction = 0 THEN
        START TRANSACTION;
        SET v_tx = 1;
    END IF;
    -- Takes the next item number under the order row's exclusive lock (held to the commit, so
    -- concurrent inserts number 1, 2, 3...); LAST_INSERT_ID(expr) hands the new number back
    -- without reading the row again. The order's register and operator are the session's, in the
    -- same statement (no further read on the ring-up's path).
    UPDATE pedido_venda p
       SET p.UltimoItem = LAST_INSERT_ID(p.UltimoItem + 1), p.UltimaAtividade = fn_MomentoVenda(NULL)
     WHERE p.Codigo = p_CodigoPedido AND p.CodEmpresa = p_CodEmpresa AND p.Estatus = 'ABERTO'
       AND p.CaixaID = v_caixa AND p.Vendedor = v_usuario;
    IF ROW_COUNT() = 0 THEN
        CALL adm_VerificaVendaDoCaixa(p_CodigoPedido, p_CodEmpresa, v_usuario, v_caixa); -- says why
        CALL adm_TravaPedidoAberto(p_CodigoPedido, p_CodEmpresa);
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A venda não está em aberto.';
    END IF;
    SET v_item = LAST_INSERT_ID();
    -- Under the order's lock a key stored by an earlier try is seen: that try stands.
    IF v_chave IS NOT NULL AND EXISTS (SELECT 1 FROM pedido_item i
                                        WHERE i.CodPedido = p_CodigoPedido AND i.Chave = v_chave
                                          LOCK IN SHARE MODE) THEN
        IF v_tx THEN ROLLBACK; END IF;
        LEAVE corpo;
    END IF;
    INSERT INTO pedido_item (CodPedido, CodItem, CodEmpresa, Produto, IdEmbalagem, CodBarras, Descricao,
                             Unidade, Quantidade, QuantTela, ValorUnitario, Desconto, Total, Chave)
    VALUES (p_CodigoPedido, v_item, p_CodEmpresa, p_Produto, v_embalagem, COALESCE(p_CodBarras, ''),
            v_descricao, COALESCE(v_unidade_emb, v_unidade, 'UN'), p_Quantidade, p_QuantTela,
            v_unitario, 0, v_total, v_chave);
    IF v_tx THEN COMMIT; END IF;
END //

-- The order's items in insertion order: one range of the items' primary key (each item carries
-- its order's company, so no join is needed). The till reads it after every item.
DROP PROCEDURE IF EXISTS SP_ConsultarItemPedidoVenda //
CREATE PROCEDURE SP_ConsultarItemPedidoVenda(IN p_Codigo INT, IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    SELECT i.CodBarras AS Codigo, i.CodItem, i.Descricao AS Produto, i.QuantTela, i.Unidade,
           i.Desconto, i.ValorUnitario, i.Total, i.Quantidade, i.Produto AS CodProduto, i.Chave
      FROM pedido_item i
     WHERE i.CodPedido = p_Codigo AND i.CodEmpresa = p_CodEmpresa
     ORDER BY i.CodItem;
END //

-- Removes one item of an open order, by the order's own session (adm_VerificaVendaDoCaixa)
-- under a supervisor's consent.
DROP PROCEDURE IF EXISTS SP_DeletarItemPedidoVenda //
CREATE PROCEDURE SP_DeletarItemPedidoVenda(IN p_CodPedido INT, IN p_CodItem INT,
                                           IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE v_usuario INT DEFAULT NULL;
    DECLARE v_caixa INT DEFAULT NULL;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    CALL adm_OperadorDaSessao(p_CodEmpresa, p_CodCnpj, v_usuario, v_caixa);
    CALL adm_VerificaVendaDoCaixa(p_CodPedido, p_CodEmpresa, v_usuario, v_caixa);
    IF @@in_transaction = 0 THEN
        START TRANSACTION;
        SET v_tx = 1;
    END IF;
    -- spent inside the transaction: a refusal below (a mistyped item) or a retry keeps it
    CALL VerificaConsentimento(p_CodEmpresa, p_CodCnpj);
    CALL adm_TravaPedidoAberto(p_CodPedido, p_CodEmpresa);
    DELETE i FROM pedido_item i WHERE i.CodPedido = p_CodPedido AND i.CodItem = p_CodItem;
    IF ROW_COUNT() = 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Item não encontrado na venda.';
    END IF;
    UPDATE pedido_venda p SET p.UltimaAtividade = fn_MomentoVenda(NULL) WHERE p.Codigo = p_CodPedido;
    IF v_tx THEN COMMIT; END IF;
END //

-- Stores the payment split of an open order and finalises it, by the order's own session
-- (adm_VerificaVendaDoCaixa). The moment of payment is the server's (fn_MomentoVenda; Data sent
-- is not taken); the order keeps the operator who created it, so Vendedor is not stored. The totals are the
-- server's, summed from the items (TotalDesconto and TotalPedido sent are not trusted), and the
-- split must pay exactly that total: received less change, in whole cents, change from cash.
-- Refused for an order without items or no longer open: a finalised order is never paid a
-- second time, so a payment sent again after a lost answer cannot double the register's cash.
DROP PROCEDURE IF EXISTS SP_AlterarPedidoVenda //
CREATE PROCEDURE SP_AlterarPedidoVenda(IN p_Data DATETIME, IN p_Vendedor INT, IN p_Cliente INT,
                                       IN p_TotalDesconto DECIMAL(19,4), IN p_TotalPedido DECIMAL(19,4),
                                       IN p_Debito DECIMAL(19,4), IN p_Credito DECIMAL(19,4),
                                       IN p_Dinheiro DECIMAL(19,4), IN p_Cheque DECIMAL(19,4),
                                       IN p_Outros DECIMAL(19,4), IN p_Pix DECIMAL(19,4),
                                       IN p_Troco DECIMAL(19,4), IN p_Codigo INT,
                                       IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE v_itens INT DEFAULT 0;
    DECLARE v_total DECIMAL(19,4) DEFAULT 0;
    DECLARE v_desconto DECIMAL(19,4) DEFAULT 0;
    DECLARE v_pago DECIMAL(19,4) DEFAULT COALESCE(p_Debito, 0) + COALESCE(p_Credito, 0)
        + COALESCE(p_Dinheiro, 0) + COALESCE(p_Cheque, 0) + COALESCE(p_Outros, 0) + COALESCE(p_Pix, 0);
    DECLARE v_msg VARCHAR(200);
    DECLARE v_usuario INT DEFAULT NULL;
    DECLARE v_caixa INT DEFAULT NULL;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    CALL adm_OperadorDaSessao(p_CodEmpresa, p_CodCnpj, v_usuario, v_caixa);
    CALL adm_VerificaVendaDoCaixa(p_Codigo, p_CodEmpresa, v_usuario, v_caixa);
    -- Amounts are positive or zero, in whole cents.
    IF LEAST(COALESCE(p_Debito, 0), COALESCE(p_Credito, 0), COALESCE(p_Dinheiro, 0),
             COALESCE(p_Cheque, 0), COALESCE(p_Outros, 0), COALESCE(p_Pix, 0),
             COALESCE(p_Troco, 0)) < 0
       OR NOT (fn_EmCentavos(p_Debito) AND fn_EmCentavos(p_Credito) AND fn_EmCentavos(p_Dinheiro)
               AND fn_EmCentavos(p_Cheque) AND fn_EmCentavos(p_Outros) AND fn_EmCentavos(p_Pix)
               AND fn_EmCentavos(p_Troco)) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Valor de pagamento inválido.';
    END IF;
    IF @@in_transaction = 0 THEN
        START TRANSACTION;
        SET v_tx = 1;
    END IF;
    CALL adm_TravaPedidoAberto(p_Codigo, p_CodEmpresa);
    SELECT COUNT(*), COALESCE(SUM(i.Total), 0), COALESCE(SUM(i.Desconto), 0)
      INTO v_itens, v_total, v_desconto
      FROM pedido_item i
     WHERE i.CodPedido = p_Codigo;
    IF v_itens = 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A venda não tem itens.';
    END IF;
    -- What was received less the change is the sale's total, to the cent; change comes from cash.
    IF v_pago - COALESCE(p_Troco, 0) <> v_total OR COALESCE(p_Troco, 0) > COALESCE(p_Dinheiro, 0) THEN
        SET v_msg = CONCAT('O pagamento não confere com o total da venda (R$ ',
                           FORMAT(v_total, 2, 'pt_BR'), ').');
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_msg;
    END IF;
    UPDATE pedido_venda p
       SET p.Cliente = COALESCE(p_Cliente, 0),
           p.TotalDesconto = v_desconto,
           p.TotalPedido = v_total,
           p.Debito = COALESCE(p_Debito, 0),
           p.Credito = COALESCE(p_Credito, 0),
           p.Dinheiro = COALESCE(p_Dinheiro, 0),
           p.Cheque = COALESCE(p_Cheque, 0),
           p.Outros = COALESCE(p_Outros, 0),
           p.Pix = COALESCE(p_Pix, 0),
           p.Troco = COALESCE(p_Troco, 0),
           p.Estatus = 'FINALIZADO',
           p.DataFinalizacao = fn_MomentoVenda(p_Data)
     WHERE p.Codigo = p_Codigo;
    IF v_tx THEN COMMIT; END IF;
END //

-- Writes a finalised order's items off the stock, once: a repeated call changes nothing, so a
-- till that lost the answer may send it again. The order's own session only
-- (adm_VerificaVendaDoCaixa); what a till left unwritten is written off by the server at the
-- register's next sale start or closing (adm_EncerrarPendencias).
DROP PROCEDURE IF EXISTS sp_BaixaEstoque //
CREATE PROCEDURE sp_BaixaEstoque(IN p_Codigo INT, IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE v_lote INT DEFAULT NULL;
    DECLARE v_feito TINYINT DEFAULT 0;
    DECLARE v_usuario INT DEFAULT NULL;
    DECLARE v_caixa INT DEFAULT NULL;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    CALL adm_OperadorDaSessao(p_CodEmpresa, p_CodCnpj, v_usuario, v_caixa);
    CALL adm_VerificaVendaDoCaixa(p_Codigo, p_CodEmpresa, v_usuario, v_caixa);
    IF @@in_transaction THEN
        CALL adm_BaixaEstoquePedido(p_Codigo, p_CodEmpresa);
    ELSE
        -- On a cluster, two nodes writing the same product collide at certification, and a whole
        -- sale's write-off (every product it holds) would lose to the other tills again and again.
        -- There each item is a short transaction of its own, and a call sent again after a
        -- collision goes on from the items not yet written off. One server: one transaction.
        SET v_lote = IF(COALESCE(@@wsrep_on, 0), 1, NULL);
        REPEAT
            START TRANSACTION;
            SET v_tx = 1;
            CALL adm_BaixaEstoqueLote(p_Codigo, p_CodEmpresa, v_lote, v_feito);
            COMMIT;
            SET v_tx = 0;
        UNTIL v_feito END REPEAT;
    END IF;
END //

-- One order by its number, with its status and stored payment: what a till reads back when the
-- answer to its payment was lost.
DROP PROCEDURE IF EXISTS SP_ConsultaPedidoVenda //
CREATE PROCEDURE SP_ConsultaPedidoVenda(IN p_Codigo INT, IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    SELECT p.Codigo, p.Estatus, p.CaixaID AS Caixa, p.Vendedor, p.TotalDesconto, p.TotalPedido,
           p.Debito, p.Credito, p.Dinheiro, p.Cheque, p.Outros, p.Pix, p.Troco, p.EstoqueBaixado,
           p.UltimoItem
      FROM pedido_venda p
     WHERE p.Codigo = p_Codigo AND p.CodEmpresa = p_CodEmpresa;
END //

-- Called when a sale is done: an empty result with the item columns. Deletes nothing.
DROP PROCEDURE IF EXISTS SP_LimparItem //
CREATE PROCEDURE SP_LimparItem(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    SELECT i.CodBarras AS Codigo, i.CodItem, i.Descricao AS Produto, i.QuantTela, i.Unidade,
           i.Desconto, i.ValorUnitario, i.Total, i.Quantidade, i.Produto AS CodProduto
      FROM pedido_item i
     WHERE i.CodEmpresa = p_CodEmpresa
     LIMIT 0;
END //

-- Cancels an open order under a supervisor's consent, by the order's own session
-- (adm_VerificaVendaDoCaixa), recording the operator (the session's user: p_Vendedor is not
-- trusted), the reason and the server's moment. A finalised order is refused.
DROP PROCEDURE IF EXISTS SP_DeletarPedidoVenda //
CREATE PROCEDURE SP_DeletarPedidoVenda(IN p_Codigo INT, IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100),
                                       IN p_Vendedor INT, IN p_Motivo VARCHAR(255))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE v_estatus VARCHAR(10) DEFAULT NULL;
    DECLARE v_nome VARCHAR(100) DEFAULT NULL;
    DECLARE v_usuario INT DEFAULT NULL;
    DECLARE v_caixa INT DEFAULT NULL;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    CALL adm_OperadorDaSessao(p_CodEmpresa, p_CodCnpj, v_usuario, v_caixa);
    CALL adm_VerificaVendaDoCaixa(p_Codigo, p_CodEmpresa, v_usuario, v_caixa);
    SELECT u.Nome INTO v_nome
      FROM usuario u
     WHERE u.Codigo = v_usuario AND u.CodEmpresa = p_CodEmpresa;
    IF @@in_transaction = 0 THEN
        START TRANSACTION;
        SET v_tx = 1;
    END IF;
    -- spent inside the transaction: a refusal below or a retry keeps it
    CALL VerificaConsentimento(p_CodEmpresa, p_CodCnpj);
    SELECT p.Estatus INTO v_estatus
      FROM pedido_venda p
     WHERE p.Codigo = p_Codigo AND p.CodEmpresa = p_CodEmpresa
       FOR UPDATE;
    IF v_estatus IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Venda não encontrada.';
    END IF;
    IF v_estatus = 'FINALIZADO' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Venda finalizada não pode ser cancelada.';
    END IF;
    IF v_estatus = 'CANCELADO' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Venda já cancelada.';
    END IF;
    UPDATE pedido_venda p
       SET p.Estatus = 'CANCELADO',
           p.CanceladoPor = v_usuario,
           p.NomeCancelamento = COALESCE(v_nome, ''),
           p.MotivoCancelamento = COALESCE(p_Motivo, ''),
           p.DataCancelamento = fn_MomentoVenda(NULL)
     WHERE p.Codigo = p_Codigo;
    IF v_tx THEN COMMIT; END IF;
END //

-- Barcode lookup for sale: the active product whose packaging carries exactly this barcode in
-- the company (index seek on the company and barcode). Valor is the price of one base unit:
-- the selling price less the packaging's discount.
DROP PROCEDURE IF EXISTS SP_ConsultaProdutoVenda //
CREATE PROCEDURE SP_ConsultaProdutoVenda(IN p_Codbarras VARCHAR(100), IN p_CodEmpresa INT,
                                         IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    DECLARE v_produto INT DEFAULT NULL;
    DECLARE v_valor DECIMAL(19,4);
    DECLARE v_imagem VARCHAR(255);
    DECLARE v_descricao VARCHAR(150);
    DECLARE v_fator INT;
    DECLARE v_unidade VARCHAR(10);
    DECLARE v_embalagem INT DEFAULT NULL;
    DECLARE v_desconto DECIMAL(19,4);
    DECLARE v_situacao CHAR(1);
    DECLARE v_quantidade DECIMAL(15,3) DEFAULT NULL;
    DECLARE v_total DECIMAL(19,4) DEFAULT NULL;
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    -- The packaging the barcode names: one index seek.
    SELECT p.Codigo, fn_PrecoUnitario(p.PrecoVenda, b.Desconto), p.caminhoImagem, p.Descricao,
           b.Fator, b.Embalagem, b.id_embalagem, b.Desconto, p.Situacao
      INTO v_produto, v_valor, v_imagem, v_descricao, v_fator, v_unidade, v_embalagem,
           v_desconto, v_situacao
      FROM embalagem b
      JOIN produto p ON p.CodEmpresa = b.CodEmpresa AND p.Codigo = b.Produto
     WHERE b.CodEmpresa = p_CodEmpresa
       AND b.CodigoBarras = p_Codbarras COLLATE utf8mb4_nopad_bin;
    -- A code that names no packaging may be a scale label (adm_LerEtiqueta): the product by its
    -- scale code, with the label's kilograms and amount.
    IF v_embalagem IS NULL THEN
        CALL adm_LerEtiqueta(p_Codbarras, p_CodEmpresa, v_produto, v_quantidade, v_total);
        IF v_produto IS NOT NULL THEN
            SELECT p.PrecoVenda, p.caminhoImagem, p.Descricao, 1, p.unidade, CAST(0 AS DECIMAL(19,4)), p.Situacao
              INTO v_valor, v_imagem, v_descricao, v_fator, v_unidade, v_desconto, v_situacao
              FROM produto p
             WHERE p.Codigo = v_produto AND p.CodEmpresa = p_CodEmpresa;
        END IF;
    END IF;
    -- A company that issues NFC-e refuses, with the reason, a product the note cannot carry.
    IF v_produto IS NOT NULL AND v_situacao = 'A' THEN
        CALL adm_ConferirFiscalProduto(v_produto, p_CodEmpresa);
    END IF;
    -- One row for an active product, none otherwise.
    SELECT v_produto AS Codigo, v_valor AS Valor, v_imagem AS caminhoImagem, v_descricao AS Descricao,
           v_fator AS fator_conversao, v_unidade AS Unidade, v_embalagem AS id_embalagem,
           v_desconto AS DescontoEmbalagem, v_quantidade AS QuantidadeEtiqueta, v_total AS TotalEtiqueta
      FROM DUAL
     WHERE v_produto IS NOT NULL AND v_situacao = 'A';
END //

-- Sales report: one row per item of the finalised sales of the period, rows of a sale together.
-- Caixa 0 (or NULL) covers every register.
DROP PROCEDURE IF EXISTS SP_RelatorioVendas //
CREATE PROCEDURE SP_RelatorioVendas(IN p_Dtaini DATETIME, IN p_Dtafim DATETIME,
                                    IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100), IN p_Caixa INT)
    READS SQL DATA
BEGIN
    DECLARE v_cx_de INT DEFAULT IF(COALESCE(p_Caixa, 0) = 0, -2147483648, p_Caixa);
    DECLARE v_cx_ate INT DEFAULT IF(COALESCE(p_Caixa, 0) = 0, 2147483647, p_Caixa);
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    SELECT p.Codigo AS Pedido,
           i.CodBarras,
           p.NomeVendedor AS Operador,
           CASE (p.Dinheiro > 0) + (p.Debito > 0) + (p.Credito > 0) + (p.Pix > 0)
                + (p.Cheque > 0) + (p.Outros > 0)
               WHEN 0 THEN ''
               WHEN 1 THEN CASE WHEN p.Dinheiro > 0 THEN 'Dinheiro'
                                WHEN p.Debito > 0 THEN 'Debito'
                                WHEN p.Credito > 0 THEN 'Credito'
                                WHEN p.Pix > 0 THEN 'Pix'
                                WHEN p.Cheque > 0 THEN 'Cheque'
                                ELSE 'Outros' END
               ELSE 'Diversos'
           END AS Pagamento,
           p.CaixaID AS Caixa,
           i.Descricao AS Produto,
           CAST(i.Quantidade AS DOUBLE) AS Quantidade,
           CAST(i.Desconto AS DOUBLE) AS Desconto,
           CAST(i.ValorUnitario AS DOUBLE) AS ValorUnitario,
           CAST(i.Total AS DOUBLE) AS Total,
           CAST(p.TotalPedido AS DOUBLE) AS TotalPedido,
           p.Data,
           c.NomeCaixa
      FROM pedido_venda p
      JOIN pedido_item i ON i.CodPedido = p.Codigo
      JOIN caixa c ON c.CaixaID = p.CaixaID
     WHERE p.CodEmpresa = p_CodEmpresa
       AND p.CaixaID BETWEEN v_cx_de AND v_cx_ate
       AND p.Data BETWEEN COALESCE(p_Dtaini, '1000-01-01') AND COALESCE(p_Dtafim, '9999-12-31 23:59:59')
       AND p.Estatus = 'FINALIZADO'
     ORDER BY p.Codigo, i.CodItem;
END //

-- Cancelled sales of the period.
DROP PROCEDURE IF EXISTS SP_RelCancelados //
CREATE PROCEDURE SP_RelCancelados(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100),
                                  IN p_Dtaini DATETIME, IN p_Dtafim DATETIME)
    READS SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    SELECT p.Codigo AS Controle,
           p.Data,
           COALESCE(NULLIF(p.NomeCancelamento, ''), p.NomeVendedor) AS Operador,
           p.CaixaID AS Caixa,
           p.MotivoCancelamento,
           c.NomeCaixa,
           p.DataCancelamento
      FROM pedido_venda p
      JOIN caixa c ON c.CaixaID = p.CaixaID
     WHERE p.CodEmpresa = p_CodEmpresa
       AND p.Data BETWEEN COALESCE(p_Dtaini, '1000-01-01') AND COALESCE(p_Dtafim, '9999-12-31 23:59:59')
       AND p.Estatus = 'CANCELADO'
     ORDER BY p.Data, p.Codigo;
END //

-- The register's last finalised sale as stored, one row per item in item order, each row with
-- the sale's number, moment, operator, register name, total and payment split: what the till
-- prints as the receipt's second copy. Reads only. No row when the register has none (an order
-- is finalised only with items). Orders of one register follow one another, so the last
-- finalised is the newest number: one seek on ix_pedido_caixa_estatus.
DROP PROCEDURE IF EXISTS SP_UltimaVendaCaixa //
CREATE PROCEDURE SP_UltimaVendaCaixa(IN p_Caixa INT, IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    DECLARE v_pedido INT DEFAULT NULL;
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    SELECT p.Codigo INTO v_pedido
      FROM pedido_venda p
     WHERE p.CodEmpresa = p_CodEmpresa AND p.CaixaID = p_Caixa AND p.Estatus = 'FINALIZADO'
     ORDER BY p.Codigo DESC
     LIMIT 1;
    SELECT p.Codigo AS Pedido, p.DataFinalizacao, p.NomeVendedor AS Operador, c.NomeCaixa,
           p.TotalPedido, p.TotalDesconto, p.Dinheiro, p.Debito, p.Credito, p.Cheque, p.Outros,
           p.Pix, p.Troco,
           i.CodBarras AS Codigo, i.CodItem, i.Descricao AS Produto, i.QuantTela, i.Unidade,
           i.Desconto, i.ValorUnitario, i.Total
      FROM pedido_venda p
      JOIN caixa c ON c.CaixaID = p.CaixaID
      JOIN pedido_item i ON i.CodPedido = p.Codigo
     WHERE p.Codigo = v_pedido AND p.CodEmpresa = p_CodEmpresa
     ORDER BY i.CodItem;
END //

DELIMITER ;
