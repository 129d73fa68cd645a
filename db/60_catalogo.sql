-- Catalogue and stock: products, packagings (barcodes), the price-check list, stock movements,
-- the stock count and the ABC curve. Stock changes only through the ledger estoque_movimento;
-- produto.EstoqueAtual is its running balance, updated in the same transaction.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

DELIMITER //

-- Products of the company (active and inactive) with the selling price the server derives.
DROP PROCEDURE IF EXISTS SP_ConsultarProduto //
CREATE PROCEDURE SP_ConsultarProduto(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    SELECT p.Codigo, p.Descricao, p.PrecoVenda,
           p.Custo, p.Margem, p.Situacao, p.caminhoImagem, p.EstoqueAtual AS Quantidade,
           p.CodigoBarras, p.unidade, p.DataUltCompra, p.DataCadastro, p.DataAtualizacao,
           p.CodFornec, p.Prateleira, p.Maximo, p.Minimo,
           p.ipi, p.icm, p.ncm, p.peso, p.csosn, p.cfop,
           p.ICMSCST, p.ICMSPICMS, p.ICMSVICMS, p.IPICST, p.IPIVBC, p.IPIVIPI,
           p.PISCST, p.PISVBC, p.PISPPIS, p.PISVPIS,
           p.COFINSCST, p.COFINSVBC, p.COFINSPCOFINS, p.COFINSVCOFINS,
           p.CEST, p.Categoria, p.CST,
           p.AliquotaIcms, p.AliquotaIPI, p.AliquotaPIS, p.AliquotaCOFINS,
           p.Frete, p.Seguro, p.OutraDesp, p.RedBcIcms, p.BcIcms, p.ImpFederal, p.DespExtra,
           p.CustoFinal, p.CodigoBalanca, p.CstIbsCbs, p.CClassTrib
      FROM produto p FORCE INDEX (ix_produto_descricao) -- the company's rows in order: no scan of
     WHERE p.CodEmpresa = p_CodEmpresa                 -- other companies' rows, no sort
     ORDER BY p.Descricao, p.Codigo;
END //

-- New product. Situacao empty means active; Quantidade is ignored (stock changes only through
-- movements); a barcode, when sent, becomes the product's first packaging (factor 1).
-- CodFornec 0 means no supplier, otherwise it must be a supplier of the company.
DROP PROCEDURE IF EXISTS SP_InserirProduto //
CREATE PROCEDURE SP_InserirProduto(
    IN p_Descricao VARCHAR(150), IN p_ValorCusto DOUBLE, IN p_Margem DOUBLE, IN p_Situacao VARCHAR(10),
    IN p_caminhoImagem VARCHAR(255), IN p_Quantidade INT, IN p_CodigoBarras VARCHAR(50),
    IN p_DataUltCompra DATETIME, IN p_unidade VARCHAR(10), IN p_CodFornec INT,
    IN p_Prateleira INT, IN p_Maximo INT, IN p_Minimo INT, IN p_ipi DECIMAL(19,4),
    IN p_icm DECIMAL(19,4), IN p_ncm VARCHAR(20), IN p_peso DECIMAL(19,4), IN p_csosn VARCHAR(10),
    IN p_cfop INT, IN p_ICMSCST DECIMAL(19,4), IN p_ICMSPICMS DECIMAL(19,4),
    IN p_ICMSVICMS DECIMAL(19,4), IN p_IPICST DECIMAL(19,4), IN p_IPIVBC DECIMAL(19,4),
    IN p_IPIVIPI DECIMAL(19,4), IN p_PISCST DECIMAL(19,4), IN p_PISVBC DECIMAL(19,4),
    IN p_PISPPIS DECIMAL(19,4), IN p_PISVPIS DECIMAL(19,4), IN p_COFINSCST DECIMAL(19,4),
    IN p_COFINSVBC DECIMAL(19,4), IN p_COFINSPCOFINS DECIMAL(19,4), IN p_COFINSVCOFINS DECIMAL(19,4),
    IN p_CEST VARCHAR(20), IN p_DataCadastro DATETIME,
    IN p_Categoria VARCHAR(100), IN p_CST VARCHAR(10), IN p_AliquotaIcms DECIMAL(19,4),
    IN p_AliquotaIPI DECIMAL(19,4), IN p_AliquotaPIS DECIMAL(19,4),
    IN p_AliquotaCOFINS DECIMAL(19,4), IN p_DataAtualizacao DATETIME,
    IN p_Frete DECIMAL(19,4), IN p_Seguro DECIMAL(19,4), IN p_OutraDesp DECIMAL(19,4),
    IN p_RedBcIcms DECIMAL(19,4), IN p_BcIcms DECIMAL(19,4), IN p_ImpFederal DECIMAL(19,4),
    IN p_DespExtra DECIMAL(19,4), IN p_CustoFinal DECIMAL(19,4),
    IN p_CodEmpresa INT, IN p_CnpjEmp VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE v_produto INT;
    DECLARE v_unidade VARCHAR(10) DEFAULT COALESCE(NULLIF(TRIM(p_unidade), ''), 'UN');
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    CALL VerificaGerente(p_CodEmpresa, p_CnpjEmp);
    -- codes an NFC-e of the company cannot carry are refused (96_fiscal_tributacao.sql)
    CALL adm_ConferirCodigosProduto(p_CodEmpresa, p_ncm, p_cfop, p_csosn, p_CST, p_CEST, NULL,
                                    p_RedBcIcms);
    IF p_Descricao IS NULL OR TRIM(p_Descricao) = '' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe a descrição do produto.';
    END IF;
    IF COALESCE(p_Situacao, '') NOT IN ('', 'A', 'I') THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Situação do produto deve ser A ou I.';
    END IF;
    IF COALESCE(p_ValorCusto, 0) < 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Preço de custo não pode ser negativo.';
    END IF;
    IF COALESCE(p_CodFornec, 0) <> 0 AND NOT EXISTS (
            SELECT 1 FROM fornecedor f WHERE f.Codigo = p_CodFornec AND f.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Fornecedor não encontrado nesta empresa.';
    END IF;
    IF COALESCE(p_CodigoBarras, '') <> '' AND EXISTS (
            SELECT 1 FROM embalagem b
             WHERE b.CodEmpresa = p_CodEmpresa
               AND b.CodigoBarras = p_CodigoBarras COLLATE utf8mb4_nopad_bin) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Código de barras já cadastrado nesta empresa.';
    END IF;
    IF @@in_transaction = 0 THEN
        START TRANSACTION;
        SET v_tx = 1;
    END IF;
    INSERT INTO produto (CodEmpresa, Descricao, Custo, Margem, Situacao, caminhoImagem, CodigoBarras,
                         unidade, DataUltCompra, CodFornec, Prateleira, Maximo, Minimo, ipi, icm, ncm,
                         peso, csosn, cfop, ICMSCST, ICMSPICMS, ICMSVICMS, IPICST, IPIVBC, IPIVIPI,
                         PISCST, PISVBC, PISPPIS, PISVPIS, COFINSCST, COFINSVBC, COFINSPCOFINS,
                         COFINSVCOFINS, CEST, DataCadastro, Categoria, CST, AliquotaIcms, AliquotaIPI,
                         AliquotaPIS, AliquotaCOFINS, DataAtualizacao, Frete, Seguro, OutraDesp,
                         RedBcIcms, BcIcms, ImpFederal, DespExtra, CustoFinal)
    VALUES (p_CodEmpresa, p_Descricao, COALESCE(p_ValorCusto, 0), COALESCE(p_Margem, 0),
            COALESCE(NULLIF(p_Situacao, ''), 'A'), COALESCE(p_caminhoImagem, ''),
            COALESCE(p_CodigoBarras, ''), v_unidade, fn_Data(p_DataUltCompra), NULLIF(p_CodFornec, 0),
            COALESCE(p_Prateleira, 0), COALESCE(p_Maximo, 0), COALESCE(p_Minimo, 0),
            COALESCE(p_ipi, 0), COALESCE(p_icm, 0), COALESCE(p_ncm, ''), COALESCE(p_peso, 0),
            COALESCE(p_csosn, ''), COALESCE(p_cfop, 0), COALESCE(p_ICMSCST, 0),
            COALESCE(p_ICMSPICMS, 0), COALESCE(p_ICMSVICMS, 0), COALESCE(p_IPICST, 0),
            COALESCE(p_IPIVBC, 0), COALESCE(p_IPIVIPI, 0), COALESCE(p_PISCST, 0),
            COALESCE(p_PISVBC, 0), COALESCE(p_PISPPIS, 0), COALESCE(p_PISVPIS, 0),
            COALESCE(p_COFINSCST, 0), COALESCE(p_COFINSVBC, 0), COALESCE(p_COFINSPCOFINS, 0),
            COALESCE(p_COFINSVCOFINS, 0), COALESCE(p_CEST, ''),
            COALESCE(fn_Data(p_DataCadastro), NOW()), COALESCE(p_Categoria, ''), COALESCE(p_CST, ''),
            COALESCE(p_AliquotaIcms, 0), COALESCE(p_AliquotaIPI, 0), COALESCE(p_AliquotaPIS, 0),
            COALESCE(p_AliquotaCOFINS, 0), COALESCE(fn_Data(p_DataAtualizacao), NOW()),
            COALESCE(p_Frete, 0), COALESCE(p_Seguro, 0), COALESCE(p_OutraDesp, 0),
            COALESCE(p_RedBcIcms, 0), COALESCE(p_BcIcms, 0), COALESCE(p_ImpFederal, 0),
            COALESCE(p_DespExtra, 0), COALESCE(p_CustoFinal, 0));
    SET v_produto = LAST_INSERT_ID();
    IF COALESCE(p_CodigoBarras, '') <> '' THEN
        INSERT INTO embalagem (CodEmpresa, Produto, CodigoBarras, Embalagem, Fator, Desconto)
        VALUES (p_CodEmpresa, v_produto, p_CodigoBarras, v_unidade, 1, 0);
    END IF;
    IF v_tx THEN COMMIT; END IF;
END //

-- Changes a product. Situacao or unidade empty keep the stored value; Quantidade and
-- CodigoBarras are ignored (stock changes through movements, barcodes through packagings).
DROP PROCEDURE IF EXISTS SP_AlterarProduto //
CREATE PROCEDURE SP_AlterarProduto(
    IN p_Descricao VARCHAR(150), IN p_CodigoBarras VARCHAR(50), IN p_Quantidade INT,
    IN p_DataUltCompra DATETIME, IN p_unidade VARCHAR(10), IN p_ValorCusto DOUBLE, IN p_Margem DOUBLE,
    IN p_CodFornec INT, IN p_Prateleira INT, IN p_Maximo INT, IN p_Minimo INT, IN p_ipi DECIMAL(19,4),
    IN p_icm DECIMAL(19,4), IN p_ncm VARCHAR(20), IN p_peso DECIMAL(19,4), IN p_csosn VARCHAR(10),
    IN p_cfop INT, IN p_ICMSCST DECIMAL(19,4), IN p_ICMSPICMS DECIMAL(19,4),
    IN p_ICMSVICMS DECIMAL(19,4), IN p_IPICST DECIMAL(19,4), IN p_IPIVBC DECIMAL(19,4),
    IN p_IPIVIPI DECIMAL(19,4), IN p_PISCST DECIMAL(19,4), IN p_PISVBC DECIMAL(19,4),
    IN p_PISPPIS DECIMAL(19,4), IN p_PISVPIS DECIMAL(19,4), IN p_COFINSCST DECIMAL(19,4),
    IN p_COFINSVBC DECIMAL(19,4), IN p_COFINSPCOFINS DECIMAL(19,4), IN p_COFINSVCOFINS DECIMAL(19,4),
    IN p_CEST VARCHAR(20), IN p_Situacao VARCHAR(10), IN p_caminhoImagem VARCHAR(255),
    IN p_DataCadastro DATETIME, IN p_Categoria VARCHAR(100), IN p_CST VARCHAR(10),
    IN p_AliquotaIcms DECIMAL(19,4), IN p_AliquotaIPI DECIMAL(19,4), IN p_AliquotaPIS DECIMAL(19,4),
    IN p_AliquotaCOFINS DECIMAL(19,4), IN p_DataAtualizacao DATETIME, IN p_Codigo INT,
    IN p_Frete DECIMAL(19,4), IN p_Seguro DECIMAL(19,4), IN p_OutraDesp DECIMAL(19,4),
    IN p_RedBcIcms DECIMAL(19,4), IN p_BcIcms DECIMAL(19,4), IN p_ImpFederal DECIMAL(19,4),
    IN p_DespExtra DECIMAL(19,4), IN p_CustoFinal DECIMAL(19,4),
    IN p_CodEmpresa INT, IN p_CnpjEmp VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CnpjEmp);
    -- codes an NFC-e of the company cannot carry are refused (96_fiscal_tributacao.sql)
    CALL adm_ConferirCodigosProduto(p_CodEmpresa, p_ncm, p_cfop, p_csosn, p_CST, p_CEST, NULL,
                                    p_RedBcIcms);
    IF NOT EXISTS (SELECT 1 FROM produto p WHERE p.Codigo = p_Codigo AND p.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Produto não encontrado nesta empresa.';
    END IF;
    IF p_Descricao IS NULL OR TRIM(p_Descricao) = '' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe a descrição do produto.';
    END IF;
    IF COALESCE(p_Situacao, '') NOT IN ('', 'A', 'I') THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Situação do produto deve ser A ou I.';
    END IF;
    IF COALESCE(p_ValorCusto, 0) < 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Preço de custo não pode ser negativo.';
    END IF;
    IF COALESCE(p_CodFornec, 0) <> 0 AND NOT EXISTS (
            SELECT 1 FROM fornecedor f WHERE f.Codigo = p_CodFornec AND f.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Fornecedor não encontrado nesta empresa.';
    END IF;
    UPDATE produto p
       SET p.Descricao = p_Descricao,
           p.DataUltCompra = fn_Data(p_DataUltCompra),
           p.unidade = COALESCE(NULLIF(TRIM(p_unidade), ''), p.unidade),
           p.Custo = COALESCE(p_ValorCusto, 0),
           p.Margem = COALESCE(p_Margem, 0),
           p.CodFornec = NULLIF(p_CodFornec, 0),
           p.Prateleira = COALESCE(p_Prateleira, 0),
           p.Maximo = COALESCE(p_Maximo, 0),
           p.Minimo = COALESCE(p_Minimo, 0),
           p.ipi = COALESCE(p_ipi, 0),
           p.icm = COALESCE(p_icm, 0),
           p.ncm = COALESCE(p_ncm, ''),
           p.peso = COALESCE(p_peso, 0),
           p.csosn = COALESCE(p_csosn, ''),
           p.cfop = COALESCE(p_cfop, 0),
           p.ICMSCST = COALESCE(p_ICMSCST, 0),
           p.ICMSPICMS = COALESCE(p_ICMSPICMS, 0),
           p.ICMSVICMS = COALESCE(p_ICMSVICMS, 0),
           p.IPICST = COALESCE(p_IPICST, 0),
           p.IPIVBC = COALESCE(p_IPIVBC, 0),
           p.IPIVIPI = COALESCE(p_IPIVIPI, 0),
           p.PISCST = COALESCE(p_PISCST, 0),
           p.PISVBC = COALESCE(p_PISVBC, 0),
           p.PISPPIS = COALESCE(p_PISPPIS, 0),
           p.PISVPIS = COALESCE(p_PISVPIS, 0),
           p.COFINSCST = COALESCE(p_COFINSCST, 0),
           p.COFINSVBC = COALESCE(p_COFINSVBC, 0),
           p.COFINSPCOFINS = COALESCE(p_COFINSPCOFINS, 0),
           p.COFINSVCOFINS = COALESCE(p_COFINSVCOFINS, 0),
           p.CEST = COALESCE(p_CEST, ''),
           p.Situacao = COALESCE(NULLIF(p_Situacao, ''), p.Situacao),
           p.caminhoImagem = COALESCE(p_caminhoImagem, ''),
           p.DataCadastro = fn_Data(p_DataCadastro),
           p.Categoria = COALESCE(p_Categoria, ''),
           p.CST = COALESCE(p_CST, ''),
           p.AliquotaIcms = COALESCE(p_AliquotaIcms, 0),
           p.AliquotaIPI = COALESCE(p_AliquotaIPI, 0),
           p.AliquotaPIS = COALESCE(p_AliquotaPIS, 0),
           p.AliquotaCOFINS = COALESCE(p_AliquotaCOFINS, 0),
           p.DataAtualizacao = COALESCE(fn_Data(p_DataAtualizacao), NOW()),
           p.Frete = COALESCE(p_Frete, 0),
           p.Seguro = COALESCE(p_Seguro, 0),
           p.OutraDesp = COALESCE(p_OutraDesp, 0),
           p.RedBcIcms = COALESCE(p_RedBcIcms, 0),
           p.BcIcms = COALESCE(p_BcIcms, 0),
           p.ImpFederal = COALESCE(p_ImpFederal, 0),
           p.DespExtra = COALESCE(p_DespExtra, 0),
           p.CustoFinal = COALESCE(p_CustoFinal, 0)
     WHERE p.Codigo = p_Codigo AND p.CodEmpresa = p_CodEmpresa;
END //

-- Packagings of one product. Valor is the price of one piece of the packaging
-- (unit price after the packaging discount, times the factor); ValorUnitario the unit price.
DROP PROCEDURE IF EXISTS SP_ConsultarProdutoEmbalagem //
CREATE PROCEDURE SP_ConsultarProdutoEmbalagem(IN p_Codigo INT, IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    SELECT x.id_embalagem, x.CodigoBarras, x.Embalagem, x.Fator, x.Desconto,
           CAST(ROUND(x.ValorUnitario * x.Fator, 2) AS DECIMAL(19,4)) AS Valor,
           x.ValorUnitario, x.Codigo, x.Descricao
      FROM (SELECT b.id_embalagem, b.CodigoBarras, b.Embalagem, b.Fator, b.Desconto,
                   fn_PrecoUnitario(p.PrecoVenda, b.Desconto) AS ValorUnitario,
                   p.Codigo, p.Descricao
              FROM embalagem b
              JOIN produto p ON p.CodEmpresa = b.CodEmpresa AND p.Codigo = b.Produto
             WHERE b.CodEmpresa = p_CodEmpresa AND b.Produto = p_Codigo) x
     ORDER BY x.Fator, x.id_embalagem;
END //

-- Every packaging of the company's active products, for the product picker.
DROP PROCEDURE IF EXISTS SP_ConsultarEmbPdv //
CREATE PROCEDURE SP_ConsultarEmbPdv(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    SELECT x.CodigoBarras, x.Descricao, x.Embalagem, x.Codigo,
           CAST(ROUND(x.ValorUnitario * x.Fator, 2) AS DECIMAL(19,4)) AS Valor,
           x.Fator, x.ValorUnitario, x.id_embalagem
      FROM (SELECT b.CodigoBarras, p.Descricao, b.Embalagem, p.Codigo, b.Fator, b.id_embalagem,
                   fn_PrecoUnitario(p.PrecoVenda, b.Desconto) AS ValorUnitario
              FROM embalagem b
              JOIN produto p ON p.CodEmpresa = b.CodEmpresa AND p.Codigo = b.Produto
             WHERE b.CodEmpresa = p_CodEmpresa AND p.Situacao = 'A') x
     ORDER BY x.Descricao, x.Fator, x.id_embalagem;
END //

-- Adds a packaging to a product (Codigo is the product). The barcode must be new in the
-- company; factor 1 or more; discount from 0 to less than 100 %.
DROP PROCEDURE IF EXISTS SP_InserirProdutoEmbalagem //
CREATE PROCEDURE SP_InserirProdutoEmbalagem(IN p_Codigo INT, IN p_Embalagem VARCHAR(10), IN p_Fator INT,
                                            IN p_CodigoBarras VARCHAR(50), IN p_CodEmpresa INT,
                                            IN p_CnpjEmp VARCHAR(100), IN p_Desconto DECIMAL(19,4))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CnpjEmp);
    IF NOT EXISTS (SELECT 1 FROM produto p WHERE p.Codigo = p_Codigo AND p.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Produto não encontrado nesta empresa.';
    END IF;
    IF p_CodigoBarras IS NULL OR p_CodigoBarras = '' OR p_CodigoBarras <> TRIM(p_CodigoBarras) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Código de barras inválido.';
    END IF;
    IF COALESCE(p_Fator, 0) < 1 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Fator de conversão deve ser 1 ou mais.';
    END IF;
    IF COALESCE(p_Desconto, 0) < 0 OR COALESCE(p_Desconto, 0) >= 100 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Desconto da embalagem fora de 0 a 100%.';
    END IF;
    IF EXISTS (SELECT 1 FROM embalagem b
                WHERE b.CodEmpresa = p_CodEmpresa
                  AND b.CodigoBarras = p_CodigoBarras COLLATE utf8mb4_nopad_bin) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Código de barras já cadastrado nesta empresa.';
    END IF;
    INSERT INTO embalagem (CodEmpresa, Produto, CodigoBarras, Embalagem, Fator, Desconto)
    VALUES (p_CodEmpresa, p_Codigo, p_CodigoBarras, COALESCE(NULLIF(TRIM(p_Embalagem), ''), 'UN'),
            p_Fator, COALESCE(p_Desconto, 0));
END //

-- Changes a packaging (Codigo is id_embalagem).
DROP PROCEDURE IF EXISTS SP_AlterarProdutoEmbalagem //
CREATE PROCEDURE SP_AlterarProdutoEmbalagem(IN p_Codigo INT, IN p_Embalagem VARCHAR(10), IN p_Fator INT,
                                            IN p_CodigoBarras VARCHAR(50), IN p_CodEmpresa INT,
                                            IN p_CnpjEmp VARCHAR(100), IN p_Desconto DECIMAL(19,4))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CnpjEmp);
    IF NOT EXISTS (SELECT 1 FROM embalagem b WHERE b.id_embalagem = p_Codigo AND b.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Embalagem não encontrada nesta empresa.';
    END IF;
    IF p_CodigoBarras IS NULL OR p_CodigoBarras = '' OR p_CodigoBarras <> TRIM(p_CodigoBarras) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Código de barras inválido.';
    END IF;
    IF COALESCE(p_Fator, 0) < 1 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Fator de conversão deve ser 1 ou mais.';
    END IF;
    IF COALESCE(p_Desconto, 0) < 0 OR COALESCE(p_Desconto, 0) >= 100 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Desconto da embalagem fora de 0 a 100%.';
    END IF;
    IF EXISTS (SELECT 1 FROM embalagem b
                WHERE b.CodEmpresa = p_CodEmpresa
                  AND b.CodigoBarras = p_CodigoBarras COLLATE utf8mb4_nopad_bin
                  AND b.id_embalagem <> p_Codigo) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Código de barras já cadastrado nesta empresa.';
    END IF;
    UPDATE embalagem b
       SET b.CodigoBarras = p_CodigoBarras,
           b.Embalagem = COALESCE(NULLIF(TRIM(p_Embalagem), ''), 'UN'),
           b.Fator = p_Fator,
           b.Desconto = COALESCE(p_Desconto, 0)
     WHERE b.id_embalagem = p_Codigo AND b.CodEmpresa = p_CodEmpresa;
END //

-- Deletes a packaging (Codigo is id_embalagem). Sold items keep their barcode text.
DROP PROCEDURE IF EXISTS SP_DeletarProdutoEmbalagem //
CREATE PROCEDURE SP_DeletarProdutoEmbalagem(IN p_Codigo INT, IN p_CodEmpresa INT, IN p_CnpjEmp VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CnpjEmp);
    DELETE b FROM embalagem b WHERE b.id_embalagem = p_Codigo AND b.CodEmpresa = p_CodEmpresa;
    IF ROW_COUNT() = 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Embalagem não encontrada nesta empresa.';
    END IF;
END //

-- Stock movement by barcode (CodPro carries the scanned barcode). Quantidade is in base units;
-- Tipo 'E' entry and 'DV' return from a customer add, 'DC' return to a supplier subtracts.
-- The barcode names the packaging and the product, which must be active; Emb, when not 0, is
-- the product the workstation found for that barcode and must be the same one. With a key
-- (SP_DefinirChave) the same movement sent again is stored once.
DROP PROCEDURE IF EXISTS Sp_MovimentoKardex //
CREATE PROCEDURE Sp_MovimentoKardex(IN p_CodPro VARCHAR(100), IN p_Quantidade DECIMAL(15,3), IN p_NF INT,
                                    IN p_Tipo VARCHAR(10), IN p_Motivo VARCHAR(255),
                                    IN p_Usuario VARCHAR(100), IN p_CodEmpresa INT,
                                    IN p_CodCnpj VARCHAR(100), IN p_Emb INT)
    MODIFIES SQL DATA
corpo: BEGIN
    DECLARE v_tx TINYINT DEFAULT 0;
    DECLARE v_chave CHAR(32) CHARACTER SET ascii DEFAULT fn_TomarChave();
    DECLARE v_embalagem INT DEFAULT NULL;
    DECLARE v_produto INT DEFAULT NULL;
    DECLARE v_situacao CHAR(1) DEFAULT NULL;
    DECLARE v_delta DECIMAL(15,3);
    DECLARE v_saldo DECIMAL(15,3);
    DECLARE v_unidade VARCHAR(10) DEFAULT NULL;
    DECLARE v_qtd_etiqueta DECIMAL(15,3);
    DECLARE v_total_etiqueta DECIMAL(19,4);
    DECLARE EXIT HANDLER FOR 1062
    BEGIN
        -- the same key stored meanwhile by the first try: that movement stands, this one is undone
        IF v_tx THEN ROLLBACK; ELSE RESIGNAL; END IF;
    END;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        IF v_tx THEN ROLLBACK; END IF;
        RESIGNAL;
    END;
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    -- the same movement sent again (its key is stored): stored once
    IF v_chave IS NOT NULL AND EXISTS (SELECT 1 FROM estoque_movimento e
                                        WHERE e.CodEmpresa = p_CodEmpresa AND e.Chave = v_chave) THEN
        LEAVE corpo;
    END IF;
    IF COALESCE(p_Tipo, '') NOT IN ('E', 'DC', 'DV') THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Tipo de movimento inválido.';
    END IF;
    IF COALESCE(p_Quantidade, 0) <= 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Quantidade deve ser maior que zero.';
    END IF;
    SELECT b.id_embalagem, b.Produto, p.Situacao, p.unidade INTO v_embalagem, v_produto, v_situacao, v_unidade
      FROM embalagem b
      JOIN produto p ON p.CodEmpresa = b.CodEmpresa AND p.Codigo = b.Produto
     WHERE b.CodEmpresa = p_CodEmpresa AND b.CodigoBarras = p_CodPro COLLATE utf8mb4_nopad_bin;
    IF v_produto IS NULL THEN
        -- a scale label names its product by the scale code; the quantity is the one sent
        CALL adm_LerEtiqueta(p_CodPro, p_CodEmpresa, v_produto, v_qtd_etiqueta, v_total_etiqueta);
        SELECT p.Situacao, p.unidade INTO v_situacao, v_unidade
          FROM produto p WHERE p.Codigo = v_produto AND p.CodEmpresa = p_CodEmpresa;
    END IF;
    IF v_produto IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Código de barras não cadastrado.';
    END IF;
    IF NOT fn_QuantidadeValida(v_unidade, p_Quantidade, p_Quantidade) THEN
        SIGNAL SQLSTATE '45000'
            SET MESSAGE_TEXT = 'Quantidade fracionada somente para produtos vendidos por peso (KG).';
    END IF;
    IF v_situacao <> 'A' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Produto inativo.';
    END IF;
    IF COALESCE(p_Emb, 0) <> 0 AND p_Emb <> v_produto THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O código de barras pertence a outro produto.';
    END IF;
    SET v_delta = IF(p_Tipo = 'DC', -p_Quantidade, p_Quantidade);
    -- A movement that would carry the balance past what a stock can hold is refused in words.
    IF (SELECT p.EstoqueAtual + v_delta FROM produto p
         WHERE p.Codigo = v_produto AND p.CodEmpresa = p_CodEmpresa)
       NOT BETWEEN -2147483648 AND 2147483647 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Quantidade fora do limite do estoque.';
    END IF;
    IF @@in_transaction = 0 THEN
        START TRANSACTION;
        SET v_tx = 1;
    END IF;
    UPDATE produto p
       SET p.EstoqueAtual = p.EstoqueAtual + v_delta,
           p.DataUltCompra = IF(p_Tipo = 'E', NOW(), p.DataUltCompra)
     WHERE p.Codigo = v_produto AND p.CodEmpresa = p_CodEmpresa;
    SELECT p.EstoqueAtual INTO v_saldo
      FROM produto p
     WHERE p.Codigo = v_produto AND p.CodEmpresa = p_CodEmpresa;
    INSERT INTO estoque_movimento (CodEmpresa, Produto, IdEmbalagem, CodBarras, Tipo, Quantidade,
                                   SaldoApos, NF, Motivo, Usuario, DataHora, Chave)
    VALUES (p_CodEmpresa, v_produto, v_embalagem, p_CodPro, p_Tipo, v_delta, v_saldo, p_NF,
            COALESCE(p_Motivo, ''), COALESCE(p_Usuario, ''), NOW(), v_chave);
    IF v_tx THEN COMMIT; END IF;
END //

-- Stock list of the active products with the running count. EstoqueAtual is the balance after
-- the product's newest ledger entry (one index seek per product; 0 with no entry); Contagem
-- (0 when not counted), Diferenca = Contagem - EstoqueAtual for counted products (0 otherwise),
-- ValorUnit = unit cost (final cost, or the cost price when none), SaldoEstoque = EstoqueAtual *
-- ValorUnit.
DROP PROCEDURE IF EXISTS SP_EstoqueAtual //
CREATE PROCEDURE SP_EstoqueAtual(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    SELECT x.Codigo, x.Descricao, x.EstoqueAtual, x.Contagem,
           CAST(IF(x.Contado, x.Contagem - x.EstoqueAtual, 0) AS DECIMAL(15,3)) AS Diferenca,
           x.ValorUnit,
           CAST(x.ValorUnit * x.EstoqueAtual AS DECIMAL(19,4)) AS SaldoEstoque
      FROM (SELECT p.Codigo, p.Descricao,
                   CAST(COALESCE((SELECT m.SaldoApos
                                    FROM estoque_movimento m FORCE INDEX (ix_estoque_saldo)
                                   WHERE m.CodEmpresa = p.CodEmpresa AND m.Produto = p.Codigo
                                   ORDER BY m.MovID DESC
                                   LIMIT 1), 0) AS DECIMAL(15,3)) AS EstoqueAtual,
                   CAST(COALESCE(c.Contagem, 0) AS INT) AS Contagem,
                   c.Produto IS NOT NULL AS Contado,
                   CAST(COALESCE(NULLIF(p.CustoFinal, 0), p.Custo) AS DECIMAL(19,4)) AS ValorUnit
              FROM produto p
              LEFT JOIN estoque_contagem c ON c.CodEmpresa = p.CodEmpresa AND c.Produto = p.Codigo
             WHERE p.CodEmpresa = p_CodEmpresa AND p.Situacao = 'A') x
     ORDER BY x.Descricao, x.Codigo;
END //

-- Packaging lookup for the count: the product and the quantity one scan counts (the factor).
DROP PROCEDURE IF EXISTS SP_PesquisaProdutoContagem //
CREATE PROCEDURE SP_PesquisaProdutoContagem(IN p_CodBarras VARCHAR(100), IN p_CodEmpresa INT,
                                            IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    SELECT p.Codigo, b.Fator AS Quantidade, p.Descricao, b.id_embalagem
      FROM embalagem b
      JOIN produto p ON p.CodEmpresa = b.CodEmpresa AND p.Codigo = b.Produto
     WHERE b.CodEmpresa = p_CodEmpresa
       AND b.CodigoBarras = p_CodBarras COLLATE utf8mb4_nopad_bin
       AND p.Situacao = 'A';
END //

-- Adds one scan to the product's running count. The barcode names the product, which must be
-- active; CodEmb, when not 0, must be that same product (a scan is never counted for another
-- product).
DROP PROCEDURE IF EXISTS SP_InserirContagem //
CREATE PROCEDURE SP_InserirContagem(IN p_Contagem INT, IN p_Diferenca DECIMAL(15,3), IN p_CodBarras VARCHAR(100),
                                    IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100), IN p_CodEmb INT)
    MODIFIES SQL DATA
BEGIN
    DECLARE v_produto INT DEFAULT NULL;
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    SELECT b.Produto INTO v_produto
      FROM embalagem b
     WHERE b.CodEmpresa = p_CodEmpresa AND b.CodigoBarras = p_CodBarras COLLATE utf8mb4_nopad_bin;
    IF v_produto IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Código de barras não cadastrado.';
    END IF;
    IF COALESCE(p_CodEmb, 0) <> 0 AND p_CodEmb <> v_produto THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O código de barras pertence a outro produto.';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM produto p
                    WHERE p.CodEmpresa = p_CodEmpresa AND p.Codigo = v_produto AND p.Situacao = 'A') THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Produto inativo.';
    END IF;
    INSERT INTO estoque_contagem (CodEmpresa, Produto, Contagem, DiferencaInformada)
    VALUES (p_CodEmpresa, v_produto, COALESCE(p_Contagem, 0), COALESCE(p_Diferenca, 0))
    ON DUPLICATE KEY UPDATE Contagem = Contagem + COALESCE(p_Contagem, 0),
                            DiferencaInformada = COALESCE(p_Diferenca, 0);
END //

-- Clears the company's running count.
DROP PROCEDURE IF EXISTS Sp_LimparContagem //
CREATE PROCEDURE Sp_LimparContagem(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    DELETE c FROM estoque_contagem c WHERE c.CodEmpresa = p_CodEmpresa;
END //

-- ABC curve of the finalised sales of the period, by quantity sold in base units, largest first.
-- A product is class A while the share of the products ranked above it is under 80 %, B under
-- 95 %, otherwise C: each class runs until its limit is reached, the product that reaches it
-- included (so the best seller is always A). The sales are read by an index range over the
-- company, the status and the period, their items from an index holding what is summed; the
-- description and the barcode (the product's smallest packaging) come once per product after
-- the grouping.
DROP PROCEDURE IF EXISTS Sp_RelCurvaABC //
CREATE PROCEDURE Sp_RelCurvaABC(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100),
                                IN p_Dtaini DATETIME, IN p_Dtafim DATETIME)
    READS SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    SELECT COALESCE((SELECT b.CodigoBarras FROM embalagem b
                      WHERE b.CodEmpresa = p_CodEmpresa AND b.Produto = r.Produto
                      ORDER BY b.Fator, b.id_embalagem LIMIT 1), pr.CodigoBarras) AS CodigoBarras,
           pr.Descricao,
           CAST(r.TotalQuantidade AS DOUBLE) AS TotalQuantidade,
           CAST(r.QuantidadeAcumulada AS DOUBLE) AS QuantidadeAcumulada,
           CAST(r.SomaQuantidade AS DOUBLE) AS SomaQuantidade,
           CAST(100 * r.QuantidadeAcumulada / r.SomaQuantidade AS DOUBLE) AS PercentualAcumulado,
           CASE WHEN 100 * (r.QuantidadeAcumulada - r.TotalQuantidade) / r.SomaQuantidade < 80 THEN 'A'
                WHEN 100 * (r.QuantidadeAcumulada - r.TotalQuantidade) / r.SomaQuantidade < 95 THEN 'B'
                ELSE 'C' END AS Classe
      FROM (SELECT t.Produto, t.TotalQuantidade,
                   SUM(t.TotalQuantidade) OVER (ORDER BY t.TotalQuantidade DESC, t.Produto
                                                ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)
                       AS QuantidadeAcumulada,
                   SUM(t.TotalQuantidade) OVER () AS SomaQuantidade
              FROM (SELECT i.Produto, SUM(i.Quantidade) AS TotalQuantidade
                      FROM pedido_venda p
                      JOIN pedido_item i ON i.CodPedido = p.Codigo
                     WHERE p.CodEmpresa = p_CodEmpresa
                       AND p.Estatus = 'FINALIZADO'
                       AND p.Data BETWEEN COALESCE(p_Dtaini, '1000-01-01')
                                      AND COALESCE(p_Dtafim, '9999-12-31 23:59:59')
                     GROUP BY i.Produto
                    HAVING SUM(i.Quantidade) > 0) t) r
      JOIN produto pr ON pr.CodEmpresa = p_CodEmpresa AND pr.Codigo = r.Produto
     ORDER BY r.TotalQuantidade DESC, r.Produto;
END //

DELIMITER ;
