-- Scale labels (etiquetas de balança): the company's label layout, the products' scale codes and
-- the reading of a label into a product, a quantity in kilograms and the amount charged.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

DELIMITER //

-- Internal: reads a scanned code as the company's scale label. A code that is not shaped as one
-- (13 digits beginning with the prefix) gives o_Produto NULL and no error, so the caller goes on
-- as with any unknown barcode. A label-shaped code with a wrong check digit, an unknown or
-- inactive scale code or a zero value is refused. A weight label gives its grams as kilograms and
-- charges them at the price per kilogram; a price label charges exactly the printed price and
-- gives the kilograms it buys (at least 1 g).
DROP PROCEDURE IF EXISTS adm_LerEtiqueta //
CREATE PROCEDURE adm_LerEtiqueta(IN p_Codbarras VARCHAR(100), IN p_CodEmpresa INT,
                                 OUT o_Produto INT, OUT o_Quantidade DECIMAL(15,3),
                                 OUT o_Total DECIMAL(19,4))
    READS SQL DATA
corpo: BEGIN
    DECLARE v_prefixo VARCHAR(2) DEFAULT NULL;
    DECLARE v_digitos INT DEFAULT NULL;
    DECLARE v_tipo VARCHAR(5) DEFAULT NULL;
    DECLARE v_soma INT DEFAULT 0;
    DECLARE v_i INT DEFAULT 1;
    DECLARE v_codigo INT;
    DECLARE v_numero BIGINT;
    DECLARE v_preco DECIMAL(19,4) DEFAULT NULL;
    DECLARE v_situacao CHAR(1) DEFAULT NULL;
    DECLARE v_produto INT DEFAULT NULL;
    DECLARE v_msg VARCHAR(200);
    SET o_Produto = NULL, o_Quantidade = NULL, o_Total = NULL;
    IF p_Codbarras IS NULL OR p_Codbarras NOT REGEXP '^[0-9]{13}$' THEN
        LEAVE corpo;
    END IF;
    IF EXISTS (SELECT 1 FROM etiqueta_balanca e WHERE e.CodEmpresa = p_CodEmpresa) THEN
        SELECT e.Prefixo, e.DigitosCodigo, e.Valor INTO v_prefixo, v_digitos, v_tipo
          FROM etiqueta_balanca e
         WHERE e.CodEmpresa = p_CodEmpresa AND e.Prefixo = LEFT(p_Codbarras, CHAR_LENGTH(e.Prefixo))
         ORDER BY CHAR_LENGTH(e.Prefixo) DESC
         LIMIT 1;
    ELSEIF LEFT(p_Codbarras, 1) = '2' THEN
        SET v_prefixo = '2', v_digitos = 4, v_tipo = 'PRECO';
    END IF;
    IF v_prefixo IS NULL THEN
        LEAVE corpo;
    END IF;
    WHILE v_i <= 12 DO
        SET v_soma = v_soma + CAST(SUBSTRING(p_Codbarras, v_i, 1) AS UNSIGNED) * IF(v_i % 2 = 0, 3, 1);
        SET v_i = v_i + 1;
    END WHILE;
    IF (10 - v_soma % 10) % 10 <> CAST(SUBSTRING(p_Codbarras, 13, 1) AS UNSIGNED) THEN
        SIGNAL SQLSTATE '45000'
            SET MESSAGE_TEXT = 'Etiqueta de balança inválida: o dígito verificador não confere.';
    END IF;
    SET v_codigo = CAST(SUBSTRING(p_Codbarras, CHAR_LENGTH(v_prefixo) + 1, v_digitos) AS UNSIGNED);
    SET v_numero = CAST(SUBSTRING(p_Codbarras, CHAR_LENGTH(v_prefixo) + v_digitos + 1,
                                  12 - CHAR_LENGTH(v_prefixo) - v_digitos) AS UNSIGNED);
    SELECT p.Codigo, p.PrecoVenda, p.Situacao INTO v_produto, v_preco, v_situacao
      FROM produto p
     WHERE p.CodEmpresa = p_CodEmpresa AND p.CodigoBalanca = v_codigo;
    IF v_produto IS NULL THEN
        SET v_msg = CONCAT('Código de balança não cadastrado: ', v_codigo, '.');
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_msg;
    END IF;
    IF v_situacao <> 'A' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Produto inativo.';
    END IF;
    IF v_numero = 0 THEN
        IF v_tipo = 'PESO' THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Etiqueta de balança com peso zero.';
        END IF;
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Etiqueta de balança com preço zero.';
    END IF;
    IF v_tipo = 'PESO' THEN
        SET o_Quantidade = v_numero / 1000;
        SET o_Total = ROUND(o_Quantidade * v_preco, 2);
    ELSE
        IF v_preco <= 0 THEN
            SIGNAL SQLSTATE '45000'
                SET MESSAGE_TEXT = 'Produto sem preço de venda: não é possível ler a etiqueta de preço.';
        END IF;
        SET o_Total = v_numero / 100;
        SET o_Quantidade = GREATEST(ROUND(o_Total / v_preco, 3), 0.001);
    END IF;
    SET o_Produto = v_produto;
END //

-- Whether the quantities of a ring-up or a movement suit the product's unit: fractions only for
-- what is sold by weight.
DROP FUNCTION IF EXISTS fn_QuantidadeValida //
CREATE FUNCTION fn_QuantidadeValida(p_Unidade VARCHAR(10), p_Quantidade DECIMAL(15,3),
                                    p_QuantTela DECIMAL(15,3))
    RETURNS TINYINT DETERMINISTIC
    RETURN UPPER(TRIM(COALESCE(p_Unidade, ''))) = 'KG'
           OR (p_Quantidade = FLOOR(p_Quantidade) AND p_QuantTela = FLOOR(p_QuantTela)) //

-- The company's label layouts, one row per prefix (the default layout when never changed). Read
-- by every till.
DROP PROCEDURE IF EXISTS SP_ConsultaEtiquetaBalanca //
CREATE PROCEDURE SP_ConsultaEtiquetaBalanca(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    IF EXISTS (SELECT 1 FROM etiqueta_balanca e WHERE e.CodEmpresa = p_CodEmpresa) THEN
        SELECT e.Prefixo, e.DigitosCodigo, e.Valor
          FROM etiqueta_balanca e
         WHERE e.CodEmpresa = p_CodEmpresa
         ORDER BY e.Prefixo;
    ELSE
        SELECT '2' AS Prefixo, 4 AS DigitosCodigo, 'PRECO' AS Valor;
    END IF;
END //

-- Sets the layout of the labels with a prefix (1 or 2 digits): a code of 4 to 6 digits, the
-- value as 'PRECO' (centavos) or 'PESO' (grams), leaving at least 4 digits for the value.
-- DigitosCodigo 0 removes the prefix. Once a company sets a layout, the default one no longer
-- applies. Refused when the prefix and another one could be read from the same label, or when a
-- product's scale code would fit no layout.
DROP PROCEDURE IF EXISTS adm_DefinirEtiqueta //
CREATE PROCEDURE adm_DefinirEtiqueta(IN p_CodEmpresa INT, IN p_Prefixo VARCHAR(10),
                                     IN p_DigitosCodigo INT, IN p_Valor VARCHAR(10))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE v_valor VARCHAR(10) DEFAULT UPPER(TRIM(COALESCE(p_Valor, '')));
    DECLARE v_outro VARCHAR(2) DEFAULT NULL;
    DECLARE v_msg VARCHAR(255);
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    IF NOT EXISTS (SELECT 1 FROM empresa e WHERE e.CodigoEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Empresa não encontrada.';
    END IF;
    IF COALESCE(p_Prefixo, '') NOT REGEXP '^[0-9]{1,2}$' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O prefixo da etiqueta deve ter 1 ou 2 dígitos.';
    END IF;
    IF COALESCE(p_DigitosCodigo, -1) <> 0 THEN
        IF COALESCE(p_DigitosCodigo, 0) NOT BETWEEN 4 AND 6 THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O código de balança deve ter 4, 5 ou 6 dígitos.';
        END IF;
        IF v_valor NOT IN ('PRECO', 'PESO') THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A etiqueta traz PRECO ou PESO.';
        END IF;
        IF 12 - CHAR_LENGTH(p_Prefixo) - p_DigitosCodigo < 4 THEN
            SIGNAL SQLSTATE '45000'
                SET MESSAGE_TEXT = 'Prefixo e código longos demais: sobram menos de 4 dígitos para o valor.';
        END IF;
        SELECT MIN(e.Prefixo) INTO v_outro
          FROM etiqueta_balanca e
         WHERE e.CodEmpresa = p_CodEmpresa AND e.Prefixo <> p_Prefixo
           AND (e.Prefixo = LEFT(p_Prefixo, CHAR_LENGTH(e.Prefixo))
                OR p_Prefixo = LEFT(e.Prefixo, CHAR_LENGTH(p_Prefixo)));
        IF v_outro IS NOT NULL THEN
            SET v_msg = CONCAT('O prefixo ', p_Prefixo, ' se confunde com o prefixo ', v_outro,
                               ' já configurado.');
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_msg;
        END IF;
    END IF;
    IF @@in_transaction = 0 THEN
        START TRANSACTION;
        SET v_tx = 1;
    END IF;
    IF COALESCE(p_DigitosCodigo, -1) = 0 THEN
        DELETE FROM etiqueta_balanca WHERE CodEmpresa = p_CodEmpresa AND Prefixo = p_Prefixo;
    ELSE
        INSERT INTO etiqueta_balanca (CodEmpresa, Prefixo, DigitosCodigo, Valor)
        VALUES (p_CodEmpresa, p_Prefixo, p_DigitosCodigo, v_valor)
        ON DUPLICATE KEY UPDATE DigitosCodigo = VALUES(DigitosCodigo), Valor = VALUES(Valor);
    END IF;
    IF EXISTS (SELECT 1 FROM produto p
                WHERE p.CodEmpresa = p_CodEmpresa AND p.CodigoBalanca >= POW(10, fn_DigitosBalanca(p_CodEmpresa))) THEN
        SIGNAL SQLSTATE '45000'
            SET MESSAGE_TEXT = 'Há produtos com código de balança maior que o número de dígitos configurado.';
    END IF;
    IF v_tx THEN COMMIT; END IF;
END //

-- The label layouts, from the manager's session.
DROP PROCEDURE IF EXISTS SP_AlterarEtiquetaBalanca //
CREATE PROCEDURE SP_AlterarEtiquetaBalanca(IN p_Prefixo VARCHAR(10), IN p_DigitosCodigo INT,
                                           IN p_Valor VARCHAR(10), IN p_CodEmpresa INT,
                                           IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    CALL adm_DefinirEtiqueta(p_CodEmpresa, p_Prefixo, p_DigitosCodigo, p_Valor);
END //

-- The longest scale code the company's layouts can carry, in digits.
DROP FUNCTION IF EXISTS fn_DigitosBalanca //
CREATE FUNCTION fn_DigitosBalanca(p_CodEmpresa INT) RETURNS INT
    READS SQL DATA
    RETURN COALESCE((SELECT MAX(e.DigitosCodigo) FROM etiqueta_balanca e WHERE e.CodEmpresa = p_CodEmpresa), 4) //

-- Internal: sets a product's scale code (0 or NULL removes it). The code must fit the company's
-- code length and be unused by the company's other products.
DROP PROCEDURE IF EXISTS adm_DefinirCodigoBalanca //
CREATE PROCEDURE adm_DefinirCodigoBalanca(IN p_empresa INT, IN p_produto INT, IN p_codigo BIGINT)
    MODIFIES SQL DATA
BEGIN
    DECLARE v_digitos INT DEFAULT NULL;
    DECLARE v_outro VARCHAR(150) DEFAULT NULL;
    DECLARE v_msg VARCHAR(255);
    IF NOT EXISTS (SELECT 1 FROM produto p WHERE p.Codigo = p_produto AND p.CodEmpresa = p_empresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Produto não encontrado nesta empresa.';
    END IF;
    IF COALESCE(p_codigo, 0) <> 0 THEN
        SET v_digitos = fn_DigitosBalanca(p_empresa);
        IF p_codigo < 0 OR p_codigo >= POW(10, v_digitos) THEN
            SET v_msg = CONCAT('O código de balança deve ter de 1 a ', v_digitos, ' dígitos.');
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_msg;
        END IF;
        SELECT MIN(p.Descricao) INTO v_outro
          FROM produto p
         WHERE p.CodEmpresa = p_empresa AND p.CodigoBalanca = p_codigo AND p.Codigo <> p_produto;
        IF v_outro IS NOT NULL THEN
            SET v_msg = CONCAT('Código de balança já usado pelo produto ', v_outro, '.');
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_msg;
        END IF;
    END IF;
    UPDATE produto p SET p.CodigoBalanca = NULLIF(p_codigo, 0)
     WHERE p.Codigo = p_produto AND p.CodEmpresa = p_empresa;
END //

-- A product's scale code, from the product window.
DROP PROCEDURE IF EXISTS SP_AlterarCodigoBalanca //
CREATE PROCEDURE SP_AlterarCodigoBalanca(IN p_Codigo INT, IN p_CodigoBalanca BIGINT,
                                         IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    CALL adm_DefinirCodigoBalanca(p_CodEmpresa, p_Codigo, p_CodigoBalanca);
END //

DELIMITER ;
