-- Smoke checks of the server side, run against a freshly loaded scratch database (salt set):
--   mariadb --default-character-set=utf8mb4 DB < db/tests/smoke.sql
-- Failed checks are listed in t_falhas and the script ends with an error; success prints
-- "SMOKE OK". Procedures' own result sets are printed along the way.

SET NAMES utf8mb4;

CALL adm_CriarEmpresa(901, '11.222.333/0001-81', 'LOJA SMOKE LTDA', 'RUA DAS FLORES', '100');
CALL adm_CriarEmpresa(902, '45723174000110', 'OUTRA LOJA', 'RUA B', '7');
CALL adm_CriarCaixa(901, 'CAIXA 1', 'FRENTE');
CALL adm_CriarCaixa(901, 'CAIXA 2', 'FUNDOS');
CALL adm_CriarCaixa(902, 'CAIXA X', '');
CALL adm_CriarUsuario(901, 'GERENTE', '1234', 1, 0, NULL);
CALL adm_CriarUsuario(901, 'ana', 'açúcar', 0, 1, NULL);
CALL adm_CriarUsuario(902, 'GERENTE', '1234', 1, 0, NULL);
CALL adm_CriarProduto(901, 'REFRIGERANTE 2L', 5.0, 40, '7891000100103', 'UN', 1, 0, '');
CALL adm_CriarProduto(901, 'REFRIGERANTE 2L', 5.0, 40, '17891000100100', 'CX', 6, 5, '');
CALL adm_CriarProduto(901, 'ARROZ 5KG', 20.0, 25, '7890000000011', 'UN', 1, 0, '/img/arroz.jpg');
CALL adm_CriarProduto(902, 'ITEM DA OUTRA', 1.0, 100, '7891000100103', 'UN', 1, 0, '');

CREATE TABLE IF NOT EXISTS t_falhas (n INT AUTO_INCREMENT PRIMARY KEY, msg VARCHAR(600));
TRUNCATE t_falhas;

DELIMITER //

CREATE OR REPLACE PROCEDURE t_ok(IN p_cond BOOLEAN, IN p_msg VARCHAR(600))
BEGIN
    IF p_cond IS NULL OR NOT p_cond THEN
        INSERT INTO t_falhas (msg) VALUES (p_msg);
    END IF;
END //

CREATE OR REPLACE PROCEDURE t_smoke()
BEGIN
    DECLARE c1 VARCHAR(20) DEFAULT '11.222.333/0001-81';
    DECLARE c2 VARCHAR(20) DEFAULT '45723174000110';
    DECLARE v_err INT DEFAULT 0;
    DECLARE v_msg VARCHAR(512) DEFAULT '';
    DECLARE v_n, v_cx1, v_cx2, v_cxX, v_ger, v_ana, v_ger2, v_refri, v_arroz, v_outra INT;
    DECLARE v_ped, v_ped2, v_ped3, v_forn, v_prod INT;
    DECLARE v_din, v_deb, v_cre, v_chq, v_pix, v_out, v_tro, v_san DOUBLE;
    DECLARE CONTINUE HANDLER FOR SQLEXCEPTION
    BEGIN
        GET DIAGNOSTICS CONDITION 1 v_msg = MESSAGE_TEXT;
        SET v_err = v_err + 1;
    END;

    SELECT CaixaID INTO v_cx1 FROM caixa WHERE CodEmpresa = 901 AND NomeCaixa = 'CAIXA 1';
    SELECT CaixaID INTO v_cx2 FROM caixa WHERE CodEmpresa = 901 AND NomeCaixa = 'CAIXA 2';
    SELECT CaixaID INTO v_cxX FROM caixa WHERE CodEmpresa = 902;
    SELECT Codigo INTO v_ger FROM usuario WHERE CodEmpresa = 901 AND Nome = 'GERENTE';
    SELECT Codigo INTO v_ana FROM usuario WHERE CodEmpresa = 901 AND Nome = 'ana';
    SELECT Codigo INTO v_ger2 FROM usuario WHERE CodEmpresa = 902;
    SELECT Codigo INTO v_refri FROM produto WHERE CodEmpresa = 901 AND Descricao = 'REFRIGERANTE 2L';
    SELECT Codigo INTO v_arroz FROM produto WHERE CodEmpresa = 901 AND Descricao = 'ARROZ 5KG';
    SELECT Codigo INTO v_outra FROM produto WHERE CodEmpresa = 902;

    -- tenancy ---------------------------------------------------------------------------------
    SET v_err = 0; CALL VerificaEmpresa(901, '11222333000181');
    CALL t_ok(v_err = 0, CONCAT('tenant: CNPJ em digitos recusado: ', v_msg));
    SET v_err = 0; CALL VerificaEmpresa(901, c1);
    CALL t_ok(v_err = 0, 'tenant: CNPJ pontuado recusado');
    SET v_err = 0; CALL VerificaEmpresa(901, c2);
    CALL t_ok(v_err = 1, 'tenant: CNPJ de outra empresa aceito');
    SET v_err = 0; CALL VerificaEmpresa(999, c1);
    CALL t_ok(v_err = 1, 'tenant: codigo inexistente aceito');
    SET v_err = 0; CALL VerificaEmpresa(901, NULL);
    CALL t_ok(v_err = 1, 'tenant: CNPJ nulo aceito');
    SET v_err = 0; CALL adm_CriarEmpresa(903, '11.222.333/0001-82', 'X', '', '');
    CALL t_ok(v_err = 1, 'adm: CNPJ com digito errado aceito');
    SET v_err = 0; CALL adm_CriarEmpresa(901, '11.444.777/0001-61', 'X', '', '');
    CALL t_ok(v_err = 1, 'adm: codigo duplicado aceito');
    SET v_err = 0; CALL adm_CriarEmpresa(903, '11.444.777/0001-61', 'INATIVA', '', '');
    CALL adm_DesativarEmpresa(903);
    CALL t_ok(v_err = 0, CONCAT('adm: criar/desativar falhou: ', v_msg));
    SET v_err = 0; CALL VerificaEmpresa(903, '11444777000161');
    CALL t_ok(v_err = 1, 'tenant: empresa inativa aceita');
    CALL SP_ConsultaEmpresa(903, '11444777000161', 'ATIVO');
    CALL t_ok(FOUND_ROWS() = 0, 'empresa inativa encontrada como ATIVO');
    CALL SP_ConsultaEmpresa(901, c1, 'ATIVO');
    CALL t_ok(FOUND_ROWS() = 1, 'empresa ativa nao encontrada');
    CALL SP_ConsultaEmpresa(901, c2, 'ATIVO');
    CALL t_ok(FOUND_ROWS() = 0, 'empresa encontrada com CNPJ de outra');

    -- login -----------------------------------------------------------------------------------
    CALL Sp_ConsultaLogin('GERENTE', '1234', 901, c1);
    CALL t_ok(FOUND_ROWS() = 1, 'login: gerente nao encontrado');
    CALL Sp_ConsultaLogin('gerente', '1234', 901, c1);
    CALL t_ok(FOUND_ROWS() = 0, 'login: nome com outra caixa aceito');
    CALL Sp_ConsultaLogin('GERENTE ', '1234', 901, c1);
    CALL t_ok(FOUND_ROWS() = 0, 'login: nome com espaco final aceito');
    CALL Sp_ConsultaLogin('GERENTE', '12345', 901, c1);
    CALL t_ok(FOUND_ROWS() = 0, 'login: senha errada aceita');
    CALL Sp_ConsultaLogin('ana', 'açúcar', 901, c1);
    CALL t_ok(FOUND_ROWS() = 1, 'login: senha acentuada recusada');
    CALL t_ok((SELECT u.Senha FROM usuario u WHERE u.Codigo = v_ana)
              = (SELECT fn_SenhaIterada('açúcar', u.SenhaSal, u.SenhaRodadas) FROM usuario u
                  WHERE u.Codigo = v_ana AND u.SenhaRodadas = fn_RodadasSenha()),
              'login: senha fora da forma iterada com sal próprio');
    SET v_err = 0; CALL Sp_ConsultaLogin('GERENTE', '1234', 902, c1);
    CALL t_ok(v_err = 1, 'login: tenant errado aceito');

    -- users -----------------------------------------------------------------------------------
    SET v_err = 0; CALL SP_InserirUsuario('caixa2', '', v_cx2, 0, 1, 901, c1);
    CALL t_ok(v_err = 0, CONCAT('usuario: inserir falhou: ', v_msg));
    CALL Sp_ConsultaLogin('caixa2', '', 901, c1);
    CALL t_ok(FOUND_ROWS() = 1, 'usuario: senha vazia nao confere');
    SET v_err = 0; CALL SP_InserirUsuario('caixa2', 'x', 0, 0, 1, 901, c1);
    CALL t_ok(v_err = 1, 'usuario: nome duplicado aceito');
    SET v_err = 0; CALL SP_InserirUsuario('outro', 'x', v_cxX, 0, 1, 901, c1);
    CALL t_ok(v_err = 1, 'usuario: caixa de outra empresa aceito');
    SELECT Codigo INTO v_n FROM usuario WHERE CodEmpresa = 901 AND Nome = 'caixa2';
    SET v_err = 0; CALL SP_AlterarUsuario('caixa2', NULL, 0, v_n, 0, 1, 901, c1);
    CALL Sp_ConsultaLogin('caixa2', '', 901, c1);
    CALL t_ok(v_err = 0 AND FOUND_ROWS() = 1, 'usuario: senha NULL nao manteve a senha');
    SET v_err = 0; CALL SP_AlterarUsuario('caixa2', 'abc', 0, v_n, 0, 1, 901, c1);
    CALL SP_AlterarUsuario('caixa2', '', 0, v_n, 0, 1, 901, c1);
    CALL Sp_ConsultaLogin('caixa2', 'abc', 901, c1);
    CALL t_ok(v_err = 0 AND FOUND_ROWS() = 1, 'usuario: senha vazia nao manteve a senha');
    CALL t_ok((SELECT Caixa FROM usuario WHERE Codigo = v_n) = v_cx2, 'usuario: caixa 0 nao manteve o caixa');
    SET v_err = 0; CALL SP_AlterarUsuario('GERENTE', NULL, 0, v_ger, 0, 1, 901, c1);
    CALL t_ok(v_err = 1, 'usuario: ultimo gerente rebaixado');
    SET v_err = 0; CALL SP_DeletarUsuario(v_ger, 901, c1);
    CALL t_ok(v_err = 1, 'usuario: ultimo gerente excluido');
    SET v_err = 0; CALL SP_DeletarUsuario(v_n, 901, c1);
    CALL t_ok(v_err = 0, CONCAT('usuario: excluir falhou: ', v_msg));
    CALL SP_ConsultarUsuario(901, c1);
    CALL t_ok(FOUND_ROWS() = 2, 'usuario: lista com tamanho errado');
    UPDATE usuario SET Caixa = v_cx1 WHERE Codigo IN (v_ger, v_ana);

    -- registers ---------------------------------------------------------------------------------
    SET v_err = 0; CALL SP_InserirPedidoVenda(NOW(), v_ger, 0, 0, 0, v_cx1, 901, c1);
    CALL t_ok(v_err = 1, 'venda: aceita em caixa fechado');
    CALL Sp_ValorInicial(v_cx1, 901, c1);
    CALL t_ok(FOUND_ROWS() = 0, 'caixa: fechado tem valor inicial');
    SET v_err = 0; CALL SP_AbrirCaixa(v_cx1, v_ger, 150, 901, c1);
    CALL t_ok(v_err = 0, CONCAT('caixa: abrir falhou: ', v_msg));
    SET v_err = 0; CALL SP_AbrirCaixa(v_cx1, v_ger, 10, 901, c1);
    CALL t_ok(v_err = 1, 'caixa: aberto duas vezes');
    SET v_err = 0; CALL SP_AbrirCaixa(v_cxX, v_ger, 10, 901, c1);
    CALL t_ok(v_err = 1, 'caixa: abriu caixa de outra empresa');
    CALL Sp_ValorInicial(v_cx1, 901, c1);
    CALL t_ok(FOUND_ROWS() = 1, 'caixa: aberto sem valor inicial');
    CALL SP_EstatusCaixa(901, c1);
    CALL t_ok(FOUND_ROWS() = 1, 'caixa: estatus com tamanho errado');
    CALL Sp_ConsultarCaixa(901, c1, 1);
    CALL t_ok(FOUND_ROWS() = 1, 'caixa: lista de fechamento errada');
    CALL Sp_ConsultarCaixa(901, c1, 0);
    CALL t_ok(FOUND_ROWS() = 2, 'caixa: lista completa errada');
    SET v_err = 0; CALL SP_AbrirCaixa(v_cx2, v_ana, 0, 901, c1);
    CALL SP_AbrirCaixa(v_cx2, v_ana, 80, 901, c1);
    CALL t_ok(v_err = 0 AND (SELECT ValorInicial FROM caixa_movimento WHERE CaixaID = v_cx2 AND Aberto = 1) = 80,
              CONCAT('caixa: abertura com 0 nao pode ser refeita: ', v_msg));
    SET v_err = 0; CALL Sp_InserirSangria(NOW(), 50, 'TROCO', v_ger, v_cx1, 901, c1);
    CALL t_ok(v_err = 0, CONCAT('sangria: falhou: ', v_msg));
    SET v_err = 0; CALL Sp_InserirSangria(NOW(), 0, 'X', v_ger, v_cx1, 901, c1);
    CALL t_ok(v_err = 1, 'sangria: valor zero aceito');
    SET v_err = 0; CALL Sp_InserirSangria(NOW(), 5, 'X', v_ger2, v_cx1, 901, c1);
    CALL t_ok(v_err = 1, 'sangria: operador de outra empresa aceito');
    SET v_err = 0; CALL Sp_InserirSangria(NOW(), 5, 'X', v_ger2, v_cxX, 902, c2);
    CALL t_ok(v_err = 1, 'sangria: aceita em caixa fechado');
    SET v_err = 0; CALL SP_AlterarCaixa('CAIXA HACK', '', v_cx1, 902, c2);
    CALL t_ok(v_err = 1, 'caixa: alterado por outra empresa');
    SET v_err = 0; CALL SP_InserirCaixa('CAIXA 1', '', 901, c1);
    CALL t_ok(v_err = 1, 'caixa: nome duplicado aceito');
    SET v_err = 0; CALL SP_DeletarCaixa(v_cx1, 901, c1);
    CALL t_ok(v_err = 1, 'caixa: excluido com movimento');

    -- sale ----------------------------------------------------------------------------------------
    SET v_err = 0; CALL SP_InserirPedidoVenda(NOW(), v_ger, 0, 0, 0, v_cx1, 901, c1);
    CALL t_ok(v_err = 0, CONCAT('venda: criar falhou: ', v_msg));
    SELECT MAX(Codigo) INTO v_ped FROM pedido_venda WHERE CodEmpresa = 901;
    CALL SP_ConsultaPedidos(901, c1);
    CALL t_ok(FOUND_ROWS() = 1, 'venda: consulta de pedidos abertos errada');
    SET v_err = 0; CALL SP_InserirPedidoVenda(NOW(), v_ger, 0, 0, 0, v_cxX, 901, c1);
    CALL t_ok(v_err = 1, 'venda: caixa de outra empresa aceito');
    SET v_err = 0; CALL SP_InserirPedidoVenda(NOW(), v_ger2, 0, 0, 0, v_cx1, 901, c1);
    CALL t_ok(v_err = 1, 'venda: operador de outra empresa aceito');

    CALL SP_ConsultaProdutoVenda('17891000100100', 901, c1);
    CALL t_ok(FOUND_ROWS() = 1, 'produto venda: caixa nao encontrada');
    CALL SP_ConsultaProdutoVenda('1789100010010', 901, c1);
    CALL t_ok(FOUND_ROWS() = 0, 'produto venda: prefixo encontrado');
    CALL SP_ConsultaProdutoVenda('', 901, c1);
    CALL t_ok(FOUND_ROWS() = 0, 'produto venda: vazio encontrado');
    INSERT INTO produto (CodEmpresa, Descricao, Custo, CustoFinal, Margem)
    VALUES (902, 'PRECO A', 5, 0, 40), (902, 'PRECO B', 10, 12.5, 30), (902, 'PRECO C', 0.1, 0, 33.335);
    CALL t_ok((SELECT fn_PrecoUnitario(PrecoVenda, 5) FROM produto WHERE CodEmpresa = 902 AND Descricao = 'PRECO A') = 6.65,
              'preco: caixa com 5% de desconto');
    CALL t_ok((SELECT PrecoVenda FROM produto WHERE CodEmpresa = 902 AND Descricao = 'PRECO B') = 16.25,
              'preco: custo final tem precedencia');
    CALL t_ok((SELECT PrecoVenda FROM produto WHERE CodEmpresa = 902 AND Descricao = 'PRECO C') = 0.13,
              'preco: arredondado ao centavo');
    UPDATE produto SET Margem = 50 WHERE CodEmpresa = 902 AND Descricao = 'PRECO A';
    CALL t_ok((SELECT PrecoVenda FROM produto WHERE CodEmpresa = 902 AND Descricao = 'PRECO A') = 7.5,
              'preco: margem alterada nao recalculada');
    DELETE FROM produto WHERE CodEmpresa = 902 AND Descricao LIKE 'PRECO _';
    UPDATE produto SET Situacao = 'I' WHERE Codigo = v_arroz;
    CALL SP_ConsultaProdutoVenda('7890000000011', 901, c1);
    CALL t_ok(FOUND_ROWS() = 0, 'produto venda: inativo encontrado');
    UPDATE produto SET Situacao = 'A' WHERE Codigo = v_arroz;

    SET v_err = 0;
    CALL SP_InserirItemPedidoVenda(v_ped, v_refri, 12, 2, 6.65, 0, 79.80, 901, c1, '17891000100100');
    CALL SP_InserirItemPedidoVenda(v_ped, v_arroz, 1, 1, 25, 0, 25, 901, c1, '7890000000011');
    CALL SP_InserirItemPedidoVenda(v_ped, v_refri, 1, 1, 7, 0, 7, 901, c1, '7891000100103');
    CALL t_ok(v_err = 0, CONCAT('item: inserir falhou: ', v_msg));
    SET v_err = 0; CALL SP_InserirItemPedidoVenda(v_ped, v_outra, 1, 1, 2, 0, 2, 901, c1, '7891000100103');
    CALL t_ok(v_err = 1, 'item: produto de outra empresa aceito');
    SET v_err = 0; CALL SP_InserirItemPedidoVenda(v_ped, v_arroz, 1, 1, 2, 0, 2, 901, c1, '7891000100103');
    CALL t_ok(v_err = 1, 'item: codigo de barras de outro produto aceito');
    SET v_err = 0; CALL SP_DeletarItemPedidoVenda(v_ped, 2, 901, c1);
    CALL t_ok(v_err = 0, CONCAT('item: excluir falhou: ', v_msg));
    SET v_err = 0; CALL SP_DeletarItemPedidoVenda(v_ped, 2, 901, c1);
    CALL t_ok(v_err = 1, 'item: excluido duas vezes');
    CALL SP_InserirItemPedidoVenda(v_ped, v_arroz, 1, 1, 25, 0, 25, 901, c1, '7890000000011');
    CALL t_ok((SELECT GROUP_CONCAT(CodItem ORDER BY CodItem) FROM pedido_item WHERE CodPedido = v_ped) = '1,3,4',
              'item: numeracao do item errada');
    CALL t_ok((SELECT Unidade FROM pedido_item WHERE CodPedido = v_ped AND CodItem = 1) = 'CX',
              'item: unidade da embalagem nao gravada');
    CALL SP_ConsultarItemPedidoVenda(v_ped, 901, c1);
    CALL t_ok(FOUND_ROWS() = 3, 'item: consulta com tamanho errado');
    CALL SP_ConsultarItemPedidoVenda(v_ped, 902, c2);
    CALL t_ok(FOUND_ROWS() = 0, 'item: outra empresa ve os itens');
    CALL SP_LimparItem(901, c1);
    CALL t_ok(FOUND_ROWS() = 0 AND (SELECT COUNT(*) FROM pedido_item WHERE CodPedido = v_ped) = 3,
              'limpar item: devolveu linhas ou apagou itens');
    SET v_err = 0; CALL sp_BaixaEstoque(v_ped, 901, c1);
    CALL t_ok(v_err = 1, 'estoque: venda aberta baixada');

    SET v_err = 0;
    CALL SP_AlterarPedidoVenda(NOW(), v_ger, 0, 0, 111.80, 0, 0, 120, 0, 0, 0, 8.20, v_ped, 901, c1);
    CALL t_ok(v_err = 0 AND (SELECT Estatus FROM pedido_venda WHERE Codigo = v_ped) = 'FINALIZADO',
              CONCAT('venda: finalizar falhou: ', v_msg));
    SET v_err = 0; CALL SP_InserirItemPedidoVenda(v_ped, v_arroz, 1, 1, 25, 0, 25, 901, c1, '7890000000011');
    CALL t_ok(v_err = 1, 'venda finalizada: item aceito');
    SET v_err = 0; CALL SP_DeletarItemPedidoVenda(v_ped, 1, 901, c1);
    CALL t_ok(v_err = 1, 'venda finalizada: item excluido');
    SET v_err = 0; CALL SP_AlterarPedidoVenda(NOW(), v_ger, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, v_ped, 901, c1);
    CALL t_ok(v_err = 1, 'venda finalizada: pagamento alterado');
    SET v_err = 0; CALL SP_DeletarPedidoVenda(v_ped, 901, c1, v_ger, 'X');
    CALL t_ok(v_err = 1, 'venda finalizada: cancelada');
    CALL SP_ConsultaPedidos(901, c1);
    CALL t_ok(FOUND_ROWS() = 0, 'venda finalizada: ainda listada como aberta');

    SET v_err = 0; CALL sp_BaixaEstoque(v_ped, 901, c1); CALL sp_BaixaEstoque(v_ped, 901, c1);
    CALL t_ok(v_err = 0, CONCAT('estoque: baixa falhou: ', v_msg));
    CALL t_ok((SELECT COUNT(*) FROM estoque_movimento WHERE CodPedido = v_ped) = 3, 'estoque: baixa repetida');
    CALL t_ok((SELECT EstoqueAtual FROM produto WHERE Codigo = v_refri) = -13
              AND (SELECT EstoqueAtual FROM produto WHERE Codigo = v_arroz) = -1, 'estoque: saldo errado');

    -- cancellation, empty order, another session's order
    CALL SP_InserirPedidoVenda(NOW(), v_ana, 0, 0, 0, v_cx1, 901, c1);
    SELECT MAX(Codigo) INTO v_ped2 FROM pedido_venda WHERE CodEmpresa = 901;
    SET v_err = 0; CALL SP_AlterarPedidoVenda(NOW(), v_ana, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, v_ped2, 901, c1);
    CALL t_ok(v_err = 1, 'venda: finalizada sem itens');
    CALL SP_InserirItemPedidoVenda(v_ped2, v_arroz, 1, 1, 25, 0, 25, 901, c1, '7890000000011');
    SET v_err = 0; CALL SP_DeletarPedidoVenda(v_ped2, 901, c1, v_ana, 'CLIENTE DESISTIU');
    CALL t_ok(v_err = 0 AND (SELECT CONCAT(Estatus, '|', MotivoCancelamento, '|', CanceladoPor)
                               FROM pedido_venda WHERE Codigo = v_ped2) = CONCAT('CANCELADO|CLIENTE DESISTIU|', v_ana),
              CONCAT('venda: cancelar falhou: ', v_msg));
    SET v_err = 0; CALL SP_DeletarPedidoVenda(v_ped2, 901, c1, v_ana, 'DE NOVO');
    CALL t_ok(v_err = 1, 'venda: cancelada duas vezes');
    CALL SP_InserirPedidoVenda(NOW(), v_ana, 0, 0, 0, v_cx1, 901, c1);
    SELECT MAX(Codigo) INTO v_ped3 FROM pedido_venda WHERE CodEmpresa = 901;
    UPDATE pedido_venda SET ConexaoID = ConexaoID + 1 WHERE Codigo = v_ped3;
    CALL SP_ConsultaPedidos(901, c1);
    CALL t_ok(FOUND_ROWS() = 0, 'venda: pedido de outra sessao listado');
    CALL SP_ConsultaPedidos(902, c2);
    CALL t_ok(FOUND_ROWS() = 0, 'venda: pedido de outra empresa listado');

    -- reports and totals
    CALL SP_RelatorioVendas(CURDATE(), CURDATE() + INTERVAL 1 DAY, 901, c1, v_cx1);
    CALL t_ok(FOUND_ROWS() = 3, 'relatorio vendas: linhas erradas');
    CALL SP_RelatorioVendas(CURDATE(), CURDATE() + INTERVAL 1 DAY, 901, c1, v_cx2);
    CALL t_ok(FOUND_ROWS() = 0, 'relatorio vendas: caixa nao filtrado');
    CALL SP_RelCancelados(901, c1, CURDATE(), CURDATE() + INTERVAL 1 DAY);
    CALL t_ok(FOUND_ROWS() = 1, 'relatorio cancelados: linhas erradas');
    CALL SP_ResumoFinanceiro(v_cx1, 901, c1);
    CALL t_ok(FOUND_ROWS() = 1, 'resumo: caixa aberto sem linha');
    SELECT MovimentoID INTO v_n FROM caixa_movimento WHERE CaixaID = v_cx1 AND Aberto = 1;
    CALL adm_TotaisMovimento(v_n, v_din, v_deb, v_cre, v_chq, v_pix, v_out, v_tro, v_san);
    CALL t_ok(v_din = 120 AND v_tro = 8.2 AND v_san = 50 AND v_deb = 0, 'resumo: totais errados');

    SET v_err = 0; CALL SP_FechamentoCaixa(261.8, 120, 0, 0, 0, 0, 0, 8.2, 50, v_cx1, 901, c1);
    CALL t_ok(v_err = 0, CONCAT('fechamento: falhou: ', v_msg));
    CALL Sp_ValorInicial(v_cx1, 901, c1);
    CALL t_ok(FOUND_ROWS() = 0, 'fechamento: caixa segue aberto');
    CALL SP_ResumoFinanceiro(v_cx1, 901, c1);
    CALL t_ok(FOUND_ROWS() = 0, 'fechamento: resumo de caixa fechado');
    SET v_err = 0; CALL SP_FechamentoCaixa(0, 0, 0, 0, 0, 0, 0, 0, 0, v_cx1, 901, c1);
    CALL t_ok(v_err = 1, 'fechamento: caixa fechado duas vezes');
    SET v_err = 0; CALL SP_InserirPedidoVenda(NOW(), v_ger, 0, 0, 0, v_cx1, 901, c1);
    CALL t_ok(v_err = 1, 'venda: aceita apos fechamento');
    CALL SP_RelatorioFechamento(CURDATE(), CURDATE() + INTERVAL 1 DAY, 901, c1, v_cx1);
    CALL t_ok(FOUND_ROWS() = 1, 'relatorio fechamento: linhas erradas');

    -- catalogue and stock ---------------------------------------------------------------------------
    SET v_err = 0;
    CALL SP_InserirFornecedor('DISTRIBUIDORA X LTDA', '60.701.190/0001-04', '', '', '', '', 0, '', '',
                              '', '', '', '', '', NULL, 'DIST X', 901, c1);
    CALL t_ok(v_err = 0, CONCAT('fornecedor: inserir falhou: ', v_msg));
    SET v_err = 0;
    CALL SP_InserirFornecedor('DUP', '60701190000104', '', '', '', '', 0, '', '', '', '', '', '', '',
                              NULL, 'DUP', 901, c1);
    CALL t_ok(v_err = 1, 'fornecedor: CNPJ duplicado aceito');
    SELECT Codigo INTO v_forn FROM fornecedor WHERE CodEmpresa = 901;
    SET v_err = 0;
    CALL SP_InserirProduto('FEIJAO 1KG', 6, 50, 'A', '', 0, '7890000000028', NULL, 'UN', v_forn, 1, 100,
                           10, 0, 0, '07133399', 0, '102', 5102, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                           0, 0, '', NULL, 'GRAOS', '', 0, 0, 0, 0, NOW(), 1, 0, 0, 0, 0, 0, 0, 7,
                           901, c1);
    CALL t_ok(v_err = 0, CONCAT('produto: inserir falhou: ', v_msg));
    SELECT Codigo INTO v_prod FROM produto WHERE CodEmpresa = 901 AND Descricao = 'FEIJAO 1KG';
    CALL t_ok((SELECT COUNT(*) FROM embalagem WHERE Produto = v_prod) = 1, 'produto: embalagem inicial ausente');
    CALL SP_ConsultarProduto(901, c1);
    CALL t_ok(FOUND_ROWS() = 3, 'produto: lista com tamanho errado');
    SET v_err = 0; CALL SP_InserirProdutoEmbalagem(v_prod, 'CX', 10, '7890000000028', 901, c1, 0);
    CALL t_ok(v_err = 1, 'embalagem: codigo de barras duplicado aceito');
    SET v_err = 0; CALL SP_InserirProdutoEmbalagem(v_prod, 'CX', 0, '17890000000025', 901, c1, 0);
    CALL t_ok(v_err = 1, 'embalagem: fator zero aceito');
    SET v_err = 0; CALL SP_InserirProdutoEmbalagem(v_prod, 'CX', 10, '17890000000025', 901, c1, 0);
    CALL t_ok(v_err = 0, CONCAT('embalagem: inserir falhou: ', v_msg));
    CALL SP_ConsultarProdutoEmbalagem(v_prod, 901, c1);
    CALL t_ok(FOUND_ROWS() = 2, 'embalagem: lista com tamanho errado');
    CALL SP_ConsultarEmbPdv(901, c1);
    CALL t_ok(FOUND_ROWS() = 5, 'embpdv: lista com tamanho errado');

    SET v_err = 0;
    CALL Sp_MovimentoKardex('17890000000025', 20, 123, 'E', '', 'GERENTE', 901, c1, v_prod);
    CALL Sp_MovimentoKardex('7890000000028', 3, 123, 'DC', 'AVARIA', 'GERENTE', 901, c1, v_prod);
    CALL t_ok(v_err = 0 AND (SELECT EstoqueAtual FROM produto WHERE Codigo = v_prod) = 17,
              CONCAT('kardex: saldo errado: ', v_msg));
    SET v_err = 0; CALL Sp_MovimentoKardex('000', 1, 1, 'E', '', 'GERENTE', 901, c1, 0);
    CALL t_ok(v_err = 1, 'kardex: codigo de barras desconhecido aceito');
    SET v_err = 0; CALL Sp_MovimentoKardex('7890000000028', 1, 1, 'X', '', 'GERENTE', 901, c1, 0);
    CALL t_ok(v_err = 1, 'kardex: tipo invalido aceito');

    CALL SP_PesquisaProdutoContagem('17890000000025', 901, c1);
    CALL t_ok(FOUND_ROWS() = 1, 'contagem: pesquisa nao encontrou');
    SET v_err = 0;
    CALL SP_InserirContagem(10, -7, '17890000000025', 901, c1, v_prod);
    CALL SP_InserirContagem(1, -6, '7890000000028', 901, c1, v_prod);
    CALL t_ok(v_err = 0 AND (SELECT Contagem FROM estoque_contagem WHERE Produto = v_prod) = 11,
              CONCAT('contagem: soma errada: ', v_msg));
    SET v_err = 0; CALL SP_InserirContagem(1, 0, '7890000000028', 901, c1, v_arroz);
    CALL t_ok(v_err = 1, 'contagem: produto trocado aceito');
    CALL SP_EstoqueAtual(901, c1);
    CALL t_ok(FOUND_ROWS() = 3, 'estoque atual: linhas erradas');
    CALL Sp_LimparContagem(901, c1);
    CALL t_ok((SELECT COUNT(*) FROM estoque_contagem WHERE CodEmpresa = 901) = 0, 'contagem: nao limpou');
    CALL Sp_RelCurvaABC(901, c1, CURDATE(), CURDATE() + INTERVAL 1 DAY);
    CALL t_ok(FOUND_ROWS() = 2, 'curva ABC: linhas erradas');

    -- registries and finance -----------------------------------------------------------------
    SET v_err = 0;
    CALL SP_InserirVendedor('MARIA', v_ana, 'CAIXA', '11999999999', NULL, NULL, '', '', 'F', '', '', '',
                            0, '', '', '', '', '', '', NOW(), 1500, '', '', '', '', '', '', NULL, 901, c1);
    CALL t_ok(v_err = 0, CONCAT('vendedor: inserir falhou: ', v_msg));
    SET v_err = 0;
    CALL SP_InserirVendedor('JOSE', v_ger2, '', '', NULL, NULL, '', '', 'M', '', '', '', 0, '', '', '', '',
                            '', '', NOW(), 0, '', '', '', '', '', '', NULL, 901, c1);
    CALL t_ok(v_err = 1, 'vendedor: login de outra empresa aceito');
    CALL SP_ConsultaVendedor(901, c1);
    CALL t_ok(FOUND_ROWS() = 1, 'vendedor: lista com tamanho errado');

    SET v_err = 0;
    CALL SP_InserirContasPagar('ALUGUEL', '1899-12-30', 0, 1234.5, 901, c1, v_forn, '', v_ana, NULL, '1',
                               '55', NULL, '', 30);
    CALL t_ok(v_err = 0 AND (SELECT Vencimento IS NULL FROM contas_pagar WHERE Descricao = 'ALUGUEL'),
              CONCAT('contas pagar: inserir falhou ou data zero gravada: ', v_msg));
    SELECT Codigo INTO v_n FROM contas_pagar WHERE Descricao = 'ALUGUEL';
    SET v_err = 0;
    CALL SP_AlterarContasPagar('ALUGUEL', NOW(), 1234.5, 1234.5, v_forn, 'BB', v_ana, NULL, '1', '55',
                               NOW(), '', 30, v_n, 902, c2);
    CALL t_ok(v_err = 1, 'contas pagar: alterada por outra empresa');
    CALL SP_ConsultaContasPagar(901, c1);
    CALL t_ok(FOUND_ROWS() = 1, 'contas pagar: lista com tamanho errado');
    SET v_err = 0; CALL SP_DeletarContasPagar(v_n, 901, c1);
    CALL t_ok(v_err = 0, CONCAT('contas pagar: excluir falhou: ', v_msg));

    SET v_err = 0;
    CALL SP_InserirContasReceber('VENDA A PRAZO', NULL, 'Dinheiro', NOW(), 0, 99.9, '', NULL, '0', '', 0,
                                 '', NULL, 901, c1);
    SELECT Codigo INTO v_n FROM contas_receber WHERE CodEmpresa = 901;
    CALL SP_AlterarContasReceber('VENDA A PRAZO', NULL, 'Pix', NOW(), 99.9, 99.9, '', NULL, '0', '', 0,
                                 '', NOW(), v_n, 901, c1);
    CALL t_ok(v_err = 0 AND (SELECT TipoPagamento FROM contas_receber WHERE Codigo = v_n) = 'Pix',
              CONCAT('contas receber: falhou: ', v_msg));
    CALL SP_ConsultaContasReceber(901, c1);
    CALL t_ok(FOUND_ROWS() = 1, 'contas receber: lista com tamanho errado');
END //

CREATE OR REPLACE PROCEDURE t_fim()
BEGIN
    DECLARE v_n INT;
    SELECT COUNT(*) INTO v_n FROM t_falhas;
    IF v_n > 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'smoke: ha verificacoes com falha (veja FALHA acima)';
    END IF;
END //

DELIMITER ;

CALL t_smoke();
SELECT CONCAT('FALHA: ', msg) AS resultado FROM t_falhas ORDER BY n;
DROP PROCEDURE t_smoke;
DROP PROCEDURE t_ok;
CALL t_fim();
DROP PROCEDURE t_fim;
DROP TABLE t_falhas;
SELECT 'SMOKE OK' AS resultado;
