-- The codes an NFC-e takes by the company's tax regime (CRT) and the CFOPs it accepts, as the
-- states' authorisers check them (MOC 7.0 Anexo I with NT 2024.001 v1.20):
--   CRT 1 (Simples Nacional) and 4 (MEI) use CSOSN; a CST is refused (590).
--   CRT 2 (Simples over the sub-limit) and 3 (regime normal) use the ICMS CST; a CSOSN is
--   refused (591).
--   MEI on an NFC-e: CSOSN 102 or 300 only (N12a-80/81, 782) and CFOP 5102 only (N12a-90/91, 337),
--   in production since 01/04/2025.
--   CFOP: 5101, 5102, 5103, 5104, 5115, 5405, 5656, 5667, 5933 (I08-150) and 5910 (NT 2024.001
--   v1.10); any other is refused (725).
-- A product is checked when saved (the window, SP_InserirProduto, SP_AlterarProduto and the admin
-- tool) and at the ring-up (adm_ConferirFiscalProduto), while its company issues NFC-e.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

DELIMITER //

CREATE OR REPLACE FUNCTION fn_CfopNFCe(p_Cfop INT)
    RETURNS TINYINT
    DETERMINISTIC NO SQL
    RETURN COALESCE(p_Cfop IN (5101, 5102, 5103, 5104, 5115, 5405, 5656, 5667, 5910, 5933), 0) //

-- The refusal of a CFOP outside the list, naming the list.
CREATE OR REPLACE FUNCTION fn_MotivoCfopNFCe()
    RETURNS VARCHAR(200)
    DETERMINISTIC NO SQL
    RETURN 'CFOP não aceito em NFC-e (use 5101, 5102, 5103, 5104, 5115, 5405, 5656, 5667, 5910 ou 5933).' //

-- Why the product's ICMS code does not suit the regime p_Crt, or NULL: the regime's own code is
-- present (CSOSN for CRT 1 and 4, CST for CRT 2 and 3); CST 20 has its base reduction (between 0
-- and 100 %); a MEI keeps to CSOSN 102/300 and CFOP 5102 (p_Cfop 0: not yet given).
CREATE OR REPLACE FUNCTION fn_TributacaoRegime(p_Crt INT, p_Cfop INT, p_Csosn VARCHAR(10),
                                               p_Cst VARCHAR(10), p_RedBc DECIMAL(19,4))
    RETURNS VARCHAR(200)
    DETERMINISTIC NO SQL
BEGIN
    IF p_Crt IN (2, 3) THEN
        IF COALESCE(p_Cst, '') = '' THEN
            RETURN CONCAT('Produto sem CST de ICMS: o regime da empresa (CRT ', p_Crt, ') usa CST.');
        END IF;
        IF p_Cst = '20' AND NOT (COALESCE(p_RedBc, 0) > 0 AND p_RedBc < 100) THEN
            RETURN 'CST 20 pede o percentual de redução da base do ICMS (Red.Bc.Icms %).';
        END IF;
    ELSE
        IF COALESCE(p_Csosn, '') = '' THEN
            RETURN CONCAT('Produto sem CSOSN: o regime da empresa (CRT ', p_Crt, ') usa CSOSN.');
        END IF;
        IF p_Crt = 4 AND p_Csosn NOT IN ('102', '300') THEN
            RETURN 'MEI (CRT 4) usa na NFC-e somente o CSOSN 102 ou 300.';
        END IF;
        IF p_Crt = 4 AND COALESCE(p_Cfop, 0) NOT IN (0, 5102) THEN
            RETURN 'MEI (CRT 4) usa na NFC-e somente o CFOP 5102.';
        END IF;
    END IF;
    RETURN NULL;
END //

-- Internal (product saves): refuses codes an NFC-e of the company cannot carry, with the reason,
-- while the company issues NFC-e: their form and the CFOP list, then the regime's own code.
DROP PROCEDURE IF EXISTS adm_ConferirCodigosProduto //
CREATE PROCEDURE adm_ConferirCodigosProduto(IN p_CodEmpresa INT, IN p_Ncm VARCHAR(20), IN p_Cfop INT,
                                            IN p_Csosn VARCHAR(10), IN p_Cst VARCHAR(10),
                                            IN p_Cest VARCHAR(20), IN p_Origem INT,
                                            IN p_RedBc DECIMAL(19,4))
    READS SQL DATA
BEGIN
    DECLARE v_crt INT DEFAULT NULL;
    DECLARE v_motivo VARCHAR(200) DEFAULT NULL;
    SELECT f.CRT INTO v_crt FROM empresa_fiscal f WHERE f.CodEmpresa = p_CodEmpresa AND f.Ativo = 1;
    IF v_crt IS NOT NULL THEN
        SET v_motivo = COALESCE(fn_FiscalProdutoInvalido(p_Ncm, p_Cfop, p_Csosn, p_Cst, p_Cest, p_Origem),
                                fn_TributacaoRegime(v_crt, p_Cfop, p_Csosn, p_Cst, p_RedBc));
        IF v_motivo IS NOT NULL THEN
            SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_motivo;
        END IF;
    END IF;
END //

DELIMITER ;
