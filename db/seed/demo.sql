-- Demo shop for trying the program by hand: company 1, one register, one manager, one cashier,
-- a salesperson, a supplier and a few products with packagings. Applied after db/NN_*.sql and
-- the salt; does nothing when company 1 already exists. The passwords are chosen by the caller:
--   mariadb DB -e "SET @senha_gerente = '...', @senha_caixa = '...'; SOURCE db/seed/demo.sql;"

SET NAMES utf8mb4;

DELIMITER //

CREATE OR REPLACE PROCEDURE adm_tmp_SemearDemo(IN p_senha_gerente VARCHAR(255), IN p_senha_caixa VARCHAR(255))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_caixa INT;
    DECLARE v_caixa_usuario INT;
    IF p_senha_gerente IS NULL OR p_senha_caixa IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Defina @senha_gerente e @senha_caixa antes de semear a loja demo.';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM empresa e WHERE e.CodigoEmpresa = 1) THEN
        CALL adm_CriarEmpresa(1, '11.222.333/0001-81', 'LOJA DEMONSTRAÇÃO LTDA', 'RUA DAS FLORES', '100');
        INSERT INTO caixa (CodEmpresa, NomeCaixa, Localizacao) VALUES (1, 'CAIXA 01', 'FRENTE DE LOJA');
        SET v_caixa = LAST_INSERT_ID();
        INSERT INTO usuario (CodEmpresa, Nome, Senha, Gerente, TCaixa, Caixa)
        VALUES (1, 'GERENTE', fn_HashSenha(p_senha_gerente), 1, 0, v_caixa),
               (1, 'CAIXA', fn_HashSenha(p_senha_caixa), 0, 1, v_caixa);
        SELECT u.Codigo INTO v_caixa_usuario FROM usuario u WHERE u.CodEmpresa = 1 AND u.Nome = 'CAIXA';
        INSERT INTO vendedor (CodEmpresa, Nome, CodLogin, Cargo, Cadastro, DataAdmissao)
        VALUES (1, 'MARIA OPERADORA', v_caixa_usuario, 'OPERADORA DE CAIXA', NOW(), CURDATE());
        INSERT INTO fornecedor (CodEmpresa, Razao, NomeFantazia, Cnpj, Cidade, Estado, DataCadastro)
        VALUES (1, 'DISTRIBUIDORA CENTRAL LTDA', 'DIST CENTRAL', '60.701.190/0001-04', 'SÃO PAULO', 'SP', NOW());
        CALL adm_CriarProduto(1, 'REFRIGERANTE COLA 2L', 5.20, 45, '7894900011517', 'UN', 1, 0, '');
        CALL adm_CriarProduto(1, 'REFRIGERANTE COLA 2L', 5.20, 45, '17894900011514', 'CX', 6, 5, '');
        CALL adm_CriarProduto(1, 'ARROZ BRANCO 5KG', 18.90, 30, '7896006716112', 'UN', 1, 0, '');
        CALL adm_CriarProduto(1, 'FEIJÃO CARIOCA 1KG', 6.40, 35, '7896006744115', 'UN', 1, 0, '');
        CALL adm_CriarProduto(1, 'ÁGUA MINERAL 500ML', 0.90, 120, '7896065850017', 'UN', 1, 0, '');
        CALL adm_CriarProduto(1, 'ÁGUA MINERAL 500ML', 0.90, 120, '17896065850014', 'FD', 12, 10, '');
        CALL adm_CriarProduto(1, 'SABONETE 90G', 1.35, 80, '7891024134702', 'UN', 1, 0, '');
    END IF;
END //

DELIMITER ;

CALL adm_tmp_SemearDemo(@senha_gerente, @senha_caixa);
DROP PROCEDURE adm_tmp_SemearDemo;
