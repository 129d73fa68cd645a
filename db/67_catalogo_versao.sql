-- The catalogue's change counter: one number per company, raised by every write to a product or
-- packaging that a list of products shows (not by stock movements, which change only the
-- balance). A workstation keeps its product lists in memory and reads them again only when this
-- number moved since it read them.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

CREATE TABLE IF NOT EXISTS catalogo_versao (
    CodEmpresa INT NOT NULL,
    Versao BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (CodEmpresa)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DELIMITER //

DROP PROCEDURE IF EXISTS adm_MudouCatalogo //
CREATE PROCEDURE adm_MudouCatalogo(IN p_CodEmpresa INT)
    MODIFIES SQL DATA
BEGIN
    INSERT INTO catalogo_versao (CodEmpresa, Versao) VALUES (p_CodEmpresa, 1)
        ON DUPLICATE KEY UPDATE Versao = Versao + 1;
END //

DROP TRIGGER IF EXISTS tg_produto_versao_ins //
CREATE TRIGGER tg_produto_versao_ins AFTER INSERT ON produto FOR EACH ROW
    CALL adm_MudouCatalogo(NEW.CodEmpresa) //

-- A stock movement changes the balance alone: the lists' contents stay as they were.
DROP TRIGGER IF EXISTS tg_produto_versao_upd //
CREATE TRIGGER tg_produto_versao_upd AFTER UPDATE ON produto FOR EACH ROW
BEGIN
    IF OLD.EstoqueAtual <=> NEW.EstoqueAtual THEN
        CALL adm_MudouCatalogo(NEW.CodEmpresa);
    END IF;
END //

DROP TRIGGER IF EXISTS tg_produto_versao_del //
CREATE TRIGGER tg_produto_versao_del AFTER DELETE ON produto FOR EACH ROW
    CALL adm_MudouCatalogo(OLD.CodEmpresa) //

DROP TRIGGER IF EXISTS tg_embalagem_versao_ins //
CREATE TRIGGER tg_embalagem_versao_ins AFTER INSERT ON embalagem FOR EACH ROW
    CALL adm_MudouCatalogo(NEW.CodEmpresa) //

DROP TRIGGER IF EXISTS tg_embalagem_versao_upd //
CREATE TRIGGER tg_embalagem_versao_upd AFTER UPDATE ON embalagem FOR EACH ROW
    CALL adm_MudouCatalogo(NEW.CodEmpresa) //

DROP TRIGGER IF EXISTS tg_embalagem_versao_del //
CREATE TRIGGER tg_embalagem_versao_del AFTER DELETE ON embalagem FOR EACH ROW
    CALL adm_MudouCatalogo(OLD.CodEmpresa) //

-- The company's catalogue counter (0 before its first product).
DROP PROCEDURE IF EXISTS SP_VersaoCatalogo //
CREATE PROCEDURE SP_VersaoCatalogo(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    SELECT COALESCE((SELECT v.Versao FROM catalogo_versao v WHERE v.CodEmpresa = p_CodEmpresa), 0)
        AS Versao;
END //

DELIMITER ;
