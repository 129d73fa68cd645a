-- Administration procedures (prefix adm_): provisioning of companies, registers, users,
-- salespeople and products. The loader never grants them to the program's account.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

DELIMITER //

-- Installation salt of the login hash. Changing it invalidates every stored password.
DROP PROCEDURE IF EXISTS adm_DefinirSal //
CREATE PROCEDURE adm_DefinirSal(IN p_sal VARCHAR(64))
    MODIFIES SQL DATA
BEGIN
    IF p_sal IS NULL OR p_sal = '' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Sal de senha vazio.';
    END IF;
    INSERT INTO configuracao (Chave, Valor) VALUES ('Sal', p_sal)
        ON DUPLICATE KEY UPDATE Valor = VALUES(Valor);
END //

DROP PROCEDURE IF EXISTS adm_CriarEmpresa //
CREATE PROCEDURE adm_CriarEmpresa(IN p_codigo INT, IN p_cnpj VARCHAR(18), IN p_razao VARCHAR(150),
                                  IN p_endereco VARCHAR(150), IN p_numero VARCHAR(20))
    MODIFIES SQL DATA
BEGIN
    IF p_codigo IS NULL OR p_codigo <= 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Código de empresa inválido.';
    END IF;
    IF fn_CnpjValido(p_cnpj) = 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'CNPJ inválido.';
    END IF;
    IF p_razao IS NULL OR TRIM(p_razao) = '' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Razão social obrigatória.';
    END IF;
    IF EXISTS (SELECT 1 FROM empresa e WHERE e.CodigoEmpresa = p_codigo) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Já existe uma empresa com este código.';
    END IF;
    INSERT INTO empresa (CodigoEmpresa, Cnpj, RazaoSocial, Endereco, Numero, Estatus)
    VALUES (p_codigo, REGEXP_REPLACE(p_cnpj, '[^0-9]', ''), p_razao,
            COALESCE(p_endereco, ''), COALESCE(p_numero, ''), 'ATIVO');
END //

-- Maps a database account (its user name) to the company it serves; an account serves one
-- company only. The account itself is created by the admin tool.
DROP PROCEDURE IF EXISTS adm_MapearConta //
CREATE PROCEDURE adm_MapearConta(IN p_conta VARCHAR(80), IN p_codigo INT)
    MODIFIES SQL DATA
BEGIN
    IF NOT EXISTS (SELECT 1 FROM empresa e WHERE e.CodigoEmpresa = p_codigo) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Empresa não encontrada.';
    END IF;
    IF p_conta IS NULL OR p_conta NOT REGEXP '^[a-z0-9_]{1,80}$' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Nome de conta inválido.';
    END IF;
    IF EXISTS (SELECT 1 FROM conta_empresa ce
                WHERE ce.Conta = p_conta AND ce.CodEmpresa <> p_codigo) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A conta já serve outra empresa.';
    END IF;
    INSERT IGNORE INTO conta_empresa (Conta, CodEmpresa) VALUES (p_conta, p_codigo);
END //

-- The company's data for its workstation settings: the account and the CNPJ as configured. No
-- row for an unknown company.
DROP PROCEDURE IF EXISTS adm_ContaEmpresa //
CREATE PROCEDURE adm_ContaEmpresa(IN p_codigo INT)
    READS SQL DATA
BEGIN
    SELECT (SELECT ce.Conta FROM conta_empresa ce WHERE ce.CodEmpresa = e.CodigoEmpresa
             ORDER BY ce.CriadaEm DESC, ce.Conta LIMIT 1) AS Conta,
           CAST(CONCAT(SUBSTRING(e.Cnpj, 1, 2), '.', SUBSTRING(e.Cnpj, 3, 3), '.',
                       SUBSTRING(e.Cnpj, 6, 3), '/', SUBSTRING(e.Cnpj, 9, 4), '-',
                       SUBSTRING(e.Cnpj, 13, 2)) AS CHAR(18)) AS Cnpj
      FROM empresa e
     WHERE e.CodigoEmpresa = p_codigo;
END //

DROP PROCEDURE IF EXISTS adm_DesativarEmpresa //
CREATE PROCEDURE adm_DesativarEmpresa(IN p_codigo INT)
    MODIFIES SQL DATA
BEGIN
    IF NOT EXISTS (SELECT 1 FROM empresa e WHERE e.CodigoEmpresa = p_codigo) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Empresa não encontrada.';
    END IF;
    UPDATE empresa e SET e.Estatus = 'INATIVO' WHERE e.CodigoEmpresa = p_codigo;
END //

DROP PROCEDURE IF EXISTS adm_ReativarEmpresa //
CREATE PROCEDURE adm_ReativarEmpresa(IN p_codigo INT)
    MODIFIES SQL DATA
BEGIN
    IF NOT EXISTS (SELECT 1 FROM empresa e WHERE e.CodigoEmpresa = p_codigo) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Empresa não encontrada.';
    END IF;
    UPDATE empresa e SET e.Estatus = 'ATIVO' WHERE e.CodigoEmpresa = p_codigo;
END //

-- Returns one row: CaixaID.
DROP PROCEDURE IF EXISTS adm_CriarCaixa //
CREATE PROCEDURE adm_CriarCaixa(IN p_empresa INT, IN p_nome VARCHAR(100), IN p_local VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_id INT;
    IF NOT EXISTS (SELECT 1 FROM empresa e WHERE e.CodigoEmpresa = p_empresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Empresa não encontrada.';
    END IF;
    IF p_nome IS NULL OR TRIM(p_nome) = '' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe o nome do caixa.';
    END IF;
    IF EXISTS (SELECT 1 FROM caixa c WHERE c.CodEmpresa = p_empresa AND c.NomeCaixa = p_nome) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Já existe um caixa com este nome.';
    END IF;
    INSERT INTO caixa (CodEmpresa, NomeCaixa, Localizacao)
    VALUES (p_empresa, p_nome, COALESCE(p_local, ''));
    SET v_id = LAST_INSERT_ID();
    SELECT v_id AS CaixaID;
END //

-- Returns one row: Codigo.
DROP PROCEDURE IF EXISTS adm_CriarUsuario //
CREATE PROCEDURE adm_CriarUsuario(IN p_empresa INT, IN p_nome VARCHAR(100), IN p_senha VARCHAR(255),
                                  IN p_gerente TINYINT, IN p_tcaixa TINYINT, IN p_caixa INT)
    MODIFIES SQL DATA
BEGIN
    DECLARE v_id INT;
    DECLARE v_forma CHAR(64) CHARACTER SET ascii;
    DECLARE v_sal CHAR(32) CHARACTER SET ascii;
    DECLARE v_rodadas INT;
    IF NOT EXISTS (SELECT 1 FROM empresa e WHERE e.CodigoEmpresa = p_empresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Empresa não encontrada.';
    END IF;
    IF p_nome IS NULL OR p_nome = '' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe o nome do usuário.';
    END IF;
    IF COALESCE(p_caixa, 0) <> 0 AND NOT EXISTS (
            SELECT 1 FROM caixa c WHERE c.CaixaID = p_caixa AND c.CodEmpresa = p_empresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Caixa não pertence à empresa.';
    END IF;
    IF EXISTS (SELECT 1 FROM usuario u
                WHERE u.CodEmpresa = p_empresa AND u.Nome = p_nome COLLATE utf8mb4_nopad_bin) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Já existe um usuário com este nome.';
    END IF;
    CALL adm_FormaSenha(p_senha, v_forma, v_sal, v_rodadas);
    INSERT INTO usuario (CodEmpresa, Nome, Senha, SenhaSal, SenhaRodadas, Gerente, TCaixa, Caixa)
    VALUES (p_empresa, p_nome, v_forma, v_sal, v_rodadas, IF(COALESCE(p_gerente, 0) <> 0, 1, 0),
            IF(COALESCE(p_tcaixa, 0) <> 0, 1, 0), NULLIF(p_caixa, 0));
    SET v_id = LAST_INSERT_ID();
    SELECT v_id AS Codigo;
END //

-- Returns one row: Codigo.
DROP PROCEDURE IF EXISTS adm_CriarVendedor //
CREATE PROCEDURE adm_CriarVendedor(IN p_empresa INT, IN p_nome VARCHAR(100), IN p_usuario INT)
    MODIFIES SQL DATA
BEGIN
    DECLARE v_id INT;
    IF NOT EXISTS (SELECT 1 FROM empresa e WHERE e.CodigoEmpresa = p_empresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Empresa não encontrada.';
    END IF;
    IF p_nome IS NULL OR TRIM(p_nome) = '' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe o nome do vendedor.';
    END IF;
    IF COALESCE(p_usuario, 0) <> 0 AND NOT EXISTS (
            SELECT 1 FROM usuario u WHERE u.Codigo = p_usuario AND u.CodEmpresa = p_empresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Usuário não pertence à empresa.';
    END IF;
    INSERT INTO vendedor (CodEmpresa, Nome, CodLogin, Cadastro)
    VALUES (p_empresa, p_nome, NULLIF(p_usuario, 0), NOW());
    SET v_id = LAST_INSERT_ID();
    SELECT v_id AS Codigo;
END //

-- Creates the product with its first packaging or, when the company already has a product with
-- this description, adds the packaging to it. Without a barcode no packaging is made (a product
-- sold by scale labels needs none). Returns one row: Codigo (the product).
DROP PROCEDURE IF EXISTS adm_CriarProduto //
CREATE PROCEDURE adm_CriarProduto(IN p_empresa INT, IN p_descricao VARCHAR(150), IN p_custo DOUBLE,
                                  IN p_margem DOUBLE, IN p_codbarras VARCHAR(50),
                                  IN p_unidade VARCHAR(10), IN p_fator INT,
                                  IN p_desconto DECIMAL(19,4), IN p_imagem VARCHAR(255))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE v_produto INT DEFAULT NULL;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    IF NOT EXISTS (SELECT 1 FROM empresa e WHERE e.CodigoEmpresa = p_empresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Empresa não encontrada.';
    END IF;
    IF p_descricao IS NULL OR TRIM(p_descricao) = '' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe a descrição do produto.';
    END IF;
    IF COALESCE(p_fator, 0) < 1 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Fator de conversão deve ser 1 ou mais.';
    END IF;
    IF COALESCE(p_desconto, 0) < 0 OR COALESCE(p_desconto, 0) >= 100 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Desconto da embalagem fora de 0 a 100%.';
    END IF;
    IF @@in_transaction = 0 THEN
        START TRANSACTION;
        SET v_tx = 1;
    END IF;
    IF EXISTS (SELECT 1 FROM embalagem b
                WHERE b.CodEmpresa = p_empresa
                  AND b.CodigoBarras = p_codbarras COLLATE utf8mb4_nopad_bin) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Código de barras já cadastrado nesta empresa.';
    END IF;
    SELECT MIN(p.Codigo) INTO v_produto
      FROM produto p
     WHERE p.CodEmpresa = p_empresa AND p.Descricao = p_descricao;
    IF v_produto IS NULL THEN
        INSERT INTO produto (CodEmpresa, Descricao, Custo, Margem, Situacao, caminhoImagem, unidade,
                             DataCadastro, DataAtualizacao)
        VALUES (p_empresa, p_descricao, COALESCE(p_custo, 0), COALESCE(p_margem, 0), 'A',
                COALESCE(p_imagem, ''), COALESCE(NULLIF(p_unidade, ''), 'UN'), NOW(), NOW());
        SET v_produto = LAST_INSERT_ID();
    END IF;
    IF COALESCE(p_codbarras, '') <> '' THEN
        INSERT INTO embalagem (CodEmpresa, Produto, CodigoBarras, Embalagem, Fator, Desconto)
        VALUES (p_empresa, v_produto, p_codbarras, COALESCE(NULLIF(p_unidade, ''), 'UN'), p_fator,
                COALESCE(p_desconto, 0));
    END IF;
    IF v_tx THEN COMMIT; END IF;
    SELECT v_produto AS Codigo;
END //

DELIMITER ;
