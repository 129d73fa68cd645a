-- The tax reform's IBS and CBS (LC 214/2025; NF-e/NFC-e layout of NT 2025.002-RTC): the official
-- CST and cClassTrib tables as the NFC-e uses them, each product's pair, the rates by year and
-- the company's switch.
--
-- Tables ibscbs_cst and ibscbs_classtrib: "Tabela de CST e cClassTrib do IBS e da CBS" of the
-- Portal Nacional da NF-e (Informe Técnico 2025.002, Documentos > Diversos). Transcribed on
-- 2026-12-14 from a public copy of its rows (github.com/claudiostocco/reformatributaria,
-- scripts/UpdCSTIBSCBS.sql and scripts/UpdClasTrib.sql, commit f63081c): codes, CST, pRedIBS,
-- pRedCBS, the documents each code is valid in, the group indicators; names shortened. Check it
-- against the portal's current publication; on a new one the rows below are replaced by code.
--
-- Rates: ibscbs_aliquota, one row per year; CodEmpresa 0 holds the installation's rates (set by
-- tilvar-admin tributos definir), a company's own row for a year overrides them (the manager's
-- "Alíquotas IBS/CBS"). 2026 is seeded with the test year's rates: CBS 0,90 %, IBS-UF 0,10 %,
-- IBS-Mun 0 % (LC 214/2025 arts. 343-346).

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

-- CST: which groups of IBSCBS each code needs (1) or forbids (0).
CREATE TABLE IF NOT EXISTS ibscbs_cst (
    Cst CHAR(3) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    Descricao VARCHAR(80) NOT NULL,
    GIbsCbs TINYINT(1) NOT NULL,   -- gIBSCBS (the standard taxation group)
    GRed TINYINT(1) NOT NULL,      -- gRed (rate reduction) inside gIBSUF, gIBSMun and gCBS
    GDif TINYINT(1) NOT NULL,      -- gDif (deferral)
    GMono TINYINT(1) NOT NULL,     -- gIBSCBSMono (single-phase: fuels)
    GTransfCred TINYINT(1) NOT NULL,
    GAjuste TINYINT(1) NOT NULL,
    PRIMARY KEY (Cst)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS ibscbs_classtrib (
    CClassTrib CHAR(6) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    Cst CHAR(3) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    PRedIBS DECIMAL(7,4) NOT NULL,
    PRedCBS DECIMAL(7,4) NOT NULL,
    NFCe TINYINT(1) NOT NULL,      -- valid on an NFC-e (modelo 65)
    CredPres TINYINT(1) NOT NULL,  -- needs gCredPresOper
    Estorno TINYINT(1) NOT NULL,   -- needs gEstornoCred
    Nome VARCHAR(100) NOT NULL,
    PRIMARY KEY (CClassTrib),
    KEY ix_classtrib_cst (Cst)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

INSERT INTO ibscbs_cst (Cst, Descricao, GIbsCbs, GRed, GDif, GMono, GTransfCred, GAjuste) VALUES
    ('000', 'Tributação integral', 1, 0, 0, 0, 0, 0),
    ('010', 'Tributação com alíquotas uniformes', 0, 0, 0, 0, 0, 0),
    ('011', 'Tributação com alíquotas uniformes reduzidas', 0, 0, 0, 0, 0, 0),
    ('200', 'Alíquota reduzida', 1, 1, 0, 0, 0, 0),
    ('220', 'Alíquota fixa', 1, 0, 0, 0, 0, 0),
    ('221', 'Alíquota fixa proporcional', 0, 0, 0, 0, 0, 0),
    ('222', 'Redução de base de cálculo', 1, 0, 0, 0, 0, 0),
    ('400', 'Isenção', 0, 0, 0, 0, 0, 0),
    ('410', 'Imunidade e não incidência', 0, 0, 0, 0, 0, 0),
    ('510', 'Diferimento', 1, 0, 1, 0, 0, 0),
    ('515', 'Diferimento com redução de alíquota', 1, 1, 1, 0, 0, 0),
    ('550', 'Suspensão', 1, 0, 0, 0, 0, 0),
    ('620', 'Tributação monofásica', 0, 0, 0, 1, 0, 0),
    ('800', 'Transferência de crédito', 0, 0, 0, 0, 1, 0),
    ('810', 'Ajuste de IBS na ZFM', 0, 0, 0, 0, 0, 0),
    ('811', 'Ajustes', 0, 0, 0, 0, 0, 1),
    ('820', 'Tributação em declaração de regime específico', 0, 0, 0, 0, 0, 0),
    ('830', 'Exclusão da base de cálculo', 1, 0, 0, 0, 0, 0)
ON DUPLICATE KEY UPDATE Descricao = VALUES(Descricao), GIbsCbs = VALUES(GIbsCbs),
    GRed = VALUES(GRed), GDif = VALUES(GDif), GMono = VALUES(GMono),
    GTransfCred = VALUES(GTransfCred), GAjuste = VALUES(GAjuste);

INSERT INTO ibscbs_classtrib (CClassTrib, Cst, PRedIBS, PRedCBS, NFCe, CredPres, Estorno, Nome) VALUES
    ('000001', '000', 0, 0, 1, 0, 0, 'Tributação integral pelo IBS e CBS'),
    ('000002', '000', 0, 0, 0, 0, 0, 'Exploração de via'),
    ('000003', '000', 0, 0, 0, 1, 0, 'Regime automotivo (art. 311)'),
    ('000004', '000', 0, 0, 0, 1, 0, 'Regime automotivo (art. 312)'),
    ('010001', '010', 0, 0, 0, 0, 0, 'FGTS, operações fora da CEF'),
    ('010002', '010', 0, 0, 0, 0, 0, 'Serviço financeiro'),
    ('011001', '011', 60, 60, 0, 0, 0, 'Assistência funerária'),
    ('011002', '011', 60, 60, 0, 0, 0, 'Assistência à saúde'),
    ('011003', '011', 60, 60, 0, 0, 0, 'Intermediação de planos de saúde'),
    ('011004', '011', 0, 0, 0, 0, 0, 'Concursos e prognósticos'),
    ('011005', '011', 30, 30, 0, 0, 0, 'Saúde de animais domésticos'),
    ('200001', '200', 100, 100, 0, 0, 0, 'Bens de capital entre empresas autorizadas'),
    ('200002', '200', 100, 100, 1, 0, 0, 'Tratores e implementos agrícolas a produtor rural'),
    ('200003', '200', 100, 100, 1, 0, 0, 'Cesta básica nacional (Anexo I)'),
    ('200004', '200', 100, 100, 1, 0, 0, 'Dispositivos médicos (Anexo XII)'),
    ('200005', '200', 100, 100, 0, 0, 0, 'Dispositivos médicos a órgãos públicos (Anexo IV)'),
    ('200006', '200', 100, 100, 1, 0, 0, 'Emergência de saúde pública'),
    ('200007', '200', 100, 100, 1, 0, 0, 'Acessibilidade (Anexo XIII)'),
    ('200008', '200', 100, 100, 0, 0, 0, 'Acessibilidade a órgãos públicos (Anexo V)'),
    ('200009', '200', 100, 100, 1, 0, 0, 'Medicamentos (Anexo XIV)'),
    ('200010', '200', 100, 100, 1, 0, 0, 'Medicamentos a órgãos públicos e entidades imunes'),
    ('200011', '200', 100, 100, 0, 0, 0, 'Nutrição enteral e parenteral a órgãos públicos'),
    ('200012', '200', 100, 100, 1, 0, 0, 'Emergência de saúde pública (bens)'),
    ('200013', '200', 100, 100, 1, 0, 0, 'Produtos de higiene menstrual'),
    ('200014', '200', 100, 100, 1, 0, 0, 'Hortícolas, frutas e ovos (Anexo XV)'),
    ('200015', '200', 100, 100, 1, 0, 0, 'Automóveis para motoristas profissionais e PcD'),
    ('200016', '200', 100, 100, 0, 0, 0, 'Pesquisa e desenvolvimento por ICT'),
    ('200017', '200', 100, 100, 0, 0, 0, 'Operações do FGTS'),
    ('200018', '200', 100, 100, 0, 0, 0, 'Resseguro e retrocessão'),
    ('200019', '200', 100, 100, 0, 0, 0, 'Importação de serviços financeiros'),
    ('200020', '200', 100, 100, 1, 0, 0, 'Cooperativas em regime específico'),
    ('200021', '200', 100, 100, 0, 0, 0, 'Transporte público ferroviário e hidroviário'),
    ('200022', '200', 100, 100, 0, 0, 0, 'Bens destinados à ZFM'),
    ('200023', '200', 100, 100, 0, 0, 0, 'Bem intermediário entre indústrias da ZFM'),
    ('200024', '200', 100, 100, 0, 0, 0, 'Bens destinados às ALC'),
    ('200025', '200', 60, 100, 0, 0, 0, 'Prouni'),
    ('200026', '200', 80, 80, 0, 0, 0, 'Locação em zonas reabilitadas'),
    ('200027', '200', 70, 70, 0, 0, 0, 'Locação e arrendamento de imóveis'),
    ('200028', '200', 60, 60, 0, 0, 0, 'Serviços de educação (Anexo II)'),
    ('200029', '200', 60, 60, 0, 0, 0, 'Serviços de saúde (Anexo III)'),
    ('200030', '200', 60, 60, 1, 0, 0, 'Dispositivos médicos (Anexo IV)'),
    ('200031', '200', 60, 60, 1, 0, 0, 'Acessibilidade (Anexo V)'),
    ('200032', '200', 60, 60, 1, 0, 0, 'Medicamentos registrados na Anvisa'),
    ('200033', '200', 60, 60, 1, 0, 0, 'Nutrição enteral e parenteral (Anexo VI)'),
    ('200034', '200', 60, 60, 1, 0, 0, 'Alimentos (Anexo VII)'),
    ('200035', '200', 60, 60, 1, 0, 0, 'Higiene pessoal e limpeza (Anexo VIII)'),
    ('200036', '200', 60, 60, 1, 0, 0, 'Produtos agropecuários in natura'),
    ('200037', '200', 60, 60, 0, 0, 0, 'Serviços ambientais'),
    ('200038', '200', 60, 60, 1, 0, 0, 'Insumos agropecuários (Anexo IX)'),
    ('200039', '200', 60, 60, 0, 0, 0, 'Produções artísticas e culturais (Anexo X)'),
    ('200040', '200', 60, 60, 0, 0, 0, 'Comunicação institucional à administração pública'),
    ('200041', '200', 60, 60, 0, 0, 0, 'Atividades desportivas'),
    ('200042', '200', 60, 60, 0, 0, 0, 'Educação desportiva'),
    ('200043', '200', 60, 60, 0, 0, 0, 'Soberania e segurança nacional'),
    ('200044', '200', 60, 60, 1, 0, 0, 'Segurança da informação'),
    ('200045', '200', 60, 60, 0, 0, 0, 'Reabilitação urbana'),
    ('200046', '200', 50, 50, 0, 0, 0, 'Operações com bens imóveis'),
    ('200047', '200', 40, 40, 1, 0, 0, 'Bares e restaurantes'),
    ('200048', '200', 40, 40, 0, 0, 0, 'Hotelaria e parques'),
    ('200049', '200', 40, 40, 0, 0, 0, 'Transporte coletivo intermunicipal'),
    ('200050', '200', 40, 40, 0, 0, 0, 'Transporte aéreo regional'),
    ('200051', '200', 40, 40, 0, 0, 0, 'Agências de turismo'),
    ('200052', '200', 30, 30, 0, 0, 0, 'Profissões intelectuais'),
    ('220001', '220', 0, 0, 0, 0, 0, 'Incorporação imobiliária'),
    ('220002', '220', 0, 0, 0, 0, 0, 'Incorporação imobiliária'),
    ('220003', '220', 0, 0, 0, 0, 0, 'Parcelamento do solo'),
    ('221001', '221', 0, 0, 0, 0, 0, 'Locação com alíquota sobre a receita bruta'),
    ('222001', '222', 0, 0, 0, 0, 0, 'Transporte internacional de passageiros'),
    ('400001', '400', 0, 0, 0, 0, 0, 'Transporte público coletivo urbano'),
    ('410001', '410', 0, 0, 1, 0, 0, 'Bonificações no documento fiscal'),
    ('410002', '410', 0, 0, 0, 0, 0, 'Transferência entre estabelecimentos'),
    ('410003', '410', 0, 0, 1, 0, 0, 'Doações sem crédito apropriado'),
    ('410004', '410', 0, 0, 0, 0, 0, 'Exportações'),
    ('410005', '410', 0, 0, 1, 0, 0, 'Fornecimentos pelos entes federativos'),
    ('410006', '410', 0, 0, 1, 0, 0, 'Entidades religiosas e templos'),
    ('410007', '410', 0, 0, 1, 0, 0, 'Partidos, sindicatos, educação e assistência social'),
    ('410008', '410', 0, 0, 1, 0, 0, 'Livros, jornais e periódicos'),
    ('410009', '410', 0, 0, 1, 0, 0, 'Fonogramas e videofonogramas nacionais'),
    ('410010', '410', 0, 0, 0, 0, 0, 'Radiodifusão livre e gratuita'),
    ('410011', '410', 0, 0, 0, 0, 0, 'Ouro como ativo financeiro'),
    ('410012', '410', 0, 0, 1, 0, 0, 'Condomínio edilício'),
    ('410013', '410', 0, 0, 0, 0, 0, 'Exportação de combustíveis'),
    ('410014', '410', 0, 0, 1, 1, 0, 'Produtor rural não contribuinte'),
    ('410015', '410', 0, 0, 0, 0, 0, 'Transportador autônomo'),
    ('410016', '410', 0, 0, 0, 1, 0, 'Resíduos sólidos'),
    ('410017', '410', 0, 0, 0, 0, 0, 'Bem móvel usado para revenda'),
    ('410018', '410', 0, 0, 0, 0, 0, 'Fundos garantidores'),
    ('410019', '410', 0, 0, 1, 0, 0, 'Gorjeta na alimentação'),
    ('410020', '410', 0, 0, 1, 0, 0, 'Intermediação na alimentação'),
    ('410021', '410', 0, 0, 0, 0, 0, 'Contribuição de iluminação pública'),
    ('410022', '410', 0, 0, 0, 0, 0, 'Consolidação de garantia pelo credor'),
    ('410023', '410', 0, 0, 0, 0, 0, 'Alienação de bem em garantia'),
    ('410024', '410', 0, 0, 0, 0, 0, 'Consolidação pelo grupo de consórcio'),
    ('410025', '410', 0, 0, 0, 0, 0, 'Alienação de bem em garantia de consórcio'),
    ('410026', '410', 0, 0, 1, 0, 1, 'Doações com anulação de crédito'),
    ('410999', '410', 0, 0, 1, 0, 0, 'Operações não onerosas sem tributação'),
    ('510001', '510', 0, 0, 0, 0, 0, 'Diferimento com energia elétrica'),
    ('515001', '515', 60, 60, 0, 0, 0, 'Diferimento de insumos agropecuários'),
    ('550001', '550', 0, 0, 0, 0, 0, 'Exportação de bens materiais'),
    ('550002', '550', 0, 0, 0, 0, 0, 'Regime de trânsito'),
    ('550003', '550', 0, 0, 0, 0, 0, 'Regimes de depósito (art. 85)'),
    ('550004', '550', 0, 0, 0, 0, 0, 'Regimes de depósito (art. 87)'),
    ('550005', '550', 0, 0, 0, 0, 0, 'Regimes de depósito (art. 87)'),
    ('550006', '550', 0, 0, 0, 0, 0, 'Permanência temporária'),
    ('550007', '550', 0, 0, 0, 0, 0, 'Regimes de aperfeiçoamento'),
    ('550008', '550', 0, 0, 0, 0, 0, 'Repetro-Temporário'),
    ('550009', '550', 0, 0, 0, 0, 0, 'GNL-Temporário'),
    ('550010', '550', 0, 0, 0, 0, 0, 'Repetro-Permanente'),
    ('550011', '550', 0, 0, 0, 0, 0, 'Repetro-Industrialização'),
    ('550012', '550', 0, 0, 0, 0, 0, 'Repetro-Nacional'),
    ('550013', '550', 0, 0, 0, 0, 0, 'Repetro-Entreposto'),
    ('550014', '550', 0, 0, 0, 0, 0, 'Zona de processamento de exportação'),
    ('550015', '550', 0, 0, 0, 0, 0, 'Reporto'),
    ('550016', '550', 0, 0, 0, 0, 0, 'Reidi'),
    ('550017', '550', 0, 0, 0, 0, 0, 'Renaval'),
    ('550018', '550', 0, 0, 0, 0, 0, 'Bens de capital'),
    ('550019', '550', 0, 0, 0, 0, 0, 'Importação por indústria da ZFM'),
    ('550020', '550', 0, 0, 0, 0, 0, 'Áreas de livre comércio'),
    ('550021', '550', 0, 0, 0, 0, 0, 'Agropecuários in natura para exportação'),
    ('620001', '620', 0, 0, 1, 0, 0, 'Monofasia sobre combustíveis'),
    ('620002', '620', 0, 0, 1, 0, 0, 'Monofasia com retenção sobre combustíveis'),
    ('620003', '620', 0, 0, 1, 0, 0, 'Monofasia com tributos retidos'),
    ('620004', '620', 0, 0, 1, 0, 0, 'Monofasia, mistura de EAC com gasolina A'),
    ('620005', '620', 0, 0, 1, 0, 0, 'Monofasia, mistura de EAC com gasolina A'),
    ('620006', '620', 0, 0, 1, 0, 0, 'Monofasia cobrada anteriormente'),
    ('800001', '800', 0, 0, 0, 0, 0, 'Fusão, cisão ou incorporação'),
    ('800002', '800', 0, 0, 0, 0, 0, 'Transferência de crédito a cooperativa'),
    ('810001', '810', 0, 0, 0, 1, 0, 'Crédito presumido na ZFM'),
    ('811001', '811', 0, 0, 0, 0, 0, 'Anulação de crédito por operações imunes e isentas'),
    ('811002', '811', 0, 0, 0, 0, 0, 'Débitos de notas não processadas'),
    ('811003', '811', 0, 0, 0, 0, 0, 'Débitos após desenquadramento do Simples'),
    ('820001', '820', 0, 0, 0, 0, 0, 'Planos de saúde tributados por outro meio'),
    ('820002', '820', 0, 0, 0, 0, 0, 'Assistência funerária tributada por outro meio'),
    ('820003', '820', 0, 0, 0, 0, 0, 'Saúde animal tributada por outro meio'),
    ('820004', '820', 0, 0, 0, 0, 0, 'Prognósticos tributados por outro meio'),
    ('820005', '820', 0, 0, 0, 0, 0, 'Bens imóveis tributados por outro meio'),
    ('820006', '820', 0, 0, 0, 0, 0, 'Exploração de via tributada por outro meio'),
    ('830001', '830', 0, 0, 0, 0, 0, 'Exclusão da base: energia da distribuidora')
ON DUPLICATE KEY UPDATE Cst = VALUES(Cst), PRedIBS = VALUES(PRedIBS), PRedCBS = VALUES(PRedCBS),
    NFCe = VALUES(NFCe), CredPres = VALUES(CredPres), Estorno = VALUES(Estorno), Nome = VALUES(Nome);

-- Each product's pair; an existing product is fully taxed (000 / 000001).
ALTER TABLE produto
    ADD COLUMN IF NOT EXISTS CstIbsCbs CHAR(3) CHARACTER SET ascii COLLATE ascii_bin NOT NULL DEFAULT '000',
    ADD COLUMN IF NOT EXISTS CClassTrib CHAR(6) CHARACTER SET ascii COLLATE ascii_bin NOT NULL DEFAULT '000001';

-- When the company's notes carry the group: 'auto' (CRT 3 now, CRT 1, 2 and 4 from 04/01/2027),
-- 'sim' (always), 'nao' (never).
ALTER TABLE empresa_fiscal
    ADD COLUMN IF NOT EXISTS IbsCbs VARCHAR(4) CHARACTER SET ascii COLLATE ascii_bin NOT NULL DEFAULT 'auto';

CREATE TABLE IF NOT EXISTS ibscbs_aliquota (
    CodEmpresa INT NOT NULL,       -- 0: the installation's
    Ano SMALLINT NOT NULL,
    PCBS DECIMAL(7,4) NOT NULL,
    PIBSUF DECIMAL(7,4) NOT NULL,
    PIBSMun DECIMAL(7,4) NOT NULL,
    AtualizadoEm DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    PRIMARY KEY (CodEmpresa, Ano),
    CONSTRAINT ck_ibscbs_ano CHECK (Ano BETWEEN 2026 AND 2099),
    CONSTRAINT ck_ibscbs_aliquotas CHECK (PCBS BETWEEN 0 AND 100 AND PIBSUF BETWEEN 0 AND 100
                                          AND PIBSMun BETWEEN 0 AND 100)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

INSERT IGNORE INTO ibscbs_aliquota (CodEmpresa, Ano, PCBS, PIBSUF, PIBSMun)
VALUES (0, 2026, 0.9000, 0.1000, 0.0000);

DELIMITER //

-- Whether a note of that day carries the group, by the company's switch and regime.
CREATE OR REPLACE FUNCTION fn_IbsCbsExigido(p_Modo VARCHAR(4), p_Crt INT, p_Data DATE)
    RETURNS TINYINT DETERMINISTIC
BEGIN
    RETURN CASE COALESCE(p_Modo, 'auto')
               WHEN 'sim' THEN 1
               WHEN 'nao' THEN 0
               ELSE p_Crt = 3 OR p_Data >= '2027-01-04'
           END;
END //

-- The same for a company that issues NFC-e (0 when it does not).
CREATE OR REPLACE FUNCTION fn_IbsCbsEmpresa(p_CodEmpresa INT, p_Data DATE)
    RETURNS TINYINT READS SQL DATA
BEGIN
    DECLARE v_exigido TINYINT DEFAULT 0;
    SELECT fn_IbsCbsExigido(f.IbsCbs, f.CRT, p_Data) INTO v_exigido
      FROM empresa_fiscal f WHERE f.CodEmpresa = p_CodEmpresa AND f.Ativo = 1;
    RETURN COALESCE(v_exigido, 0);
END //

-- The year's rates apply to the company: its own row or the installation's.
CREATE OR REPLACE FUNCTION fn_IbsCbsTemAliquota(p_CodEmpresa INT, p_Ano INT)
    RETURNS TINYINT READS SQL DATA
BEGIN
    RETURN EXISTS (SELECT 1 FROM ibscbs_aliquota a
                    WHERE a.CodEmpresa IN (0, p_CodEmpresa) AND a.Ano = p_Ano);
END //

-- Why a product's CST and cClassTrib cannot go on an NFC-e (Portuguese), or NULL.
CREATE OR REPLACE FUNCTION fn_IbsCbsProdutoInvalido(p_Cst VARCHAR(10), p_CClassTrib VARCHAR(10))
    RETURNS VARCHAR(200) READS SQL DATA
BEGIN
    DECLARE v_cst CHAR(3) DEFAULT NULL;
    DECLARE v_nfce, v_credpres, v_estorno TINYINT DEFAULT 0;
    DECLARE v_mono, v_dif, v_transf, v_ajuste TINYINT DEFAULT 0;
    IF COALESCE(p_Cst, '') NOT REGEXP '^[0-9]{3}$' THEN
        RETURN 'O CST do IBS/CBS deve ter 3 dígitos.';
    END IF;
    IF COALESCE(p_CClassTrib, '') NOT REGEXP '^[0-9]{6}$' THEN
        RETURN 'O cClassTrib deve ter 6 dígitos.';
    END IF;
    SELECT c.GMono, c.GDif, c.GTransfCred, c.GAjuste INTO v_mono, v_dif, v_transf, v_ajuste
      FROM ibscbs_cst c WHERE c.Cst = p_Cst;
    IF NOT EXISTS (SELECT 1 FROM ibscbs_cst c WHERE c.Cst = p_Cst) THEN
        RETURN CONCAT('CST do IBS/CBS ', p_Cst, ' não existe na tabela oficial.');
    END IF;
    SELECT t.Cst, t.NFCe, t.CredPres, t.Estorno INTO v_cst, v_nfce, v_credpres, v_estorno
      FROM ibscbs_classtrib t WHERE t.CClassTrib = p_CClassTrib;
    IF v_cst IS NULL THEN
        RETURN CONCAT('cClassTrib ', p_CClassTrib, ' não existe na tabela oficial.');
    END IF;
    IF v_cst <> p_Cst THEN
        RETURN CONCAT('O cClassTrib ', p_CClassTrib, ' é do CST ', v_cst, ', não do CST ', p_Cst, '.');
    END IF;
    IF v_nfce = 0 THEN
        RETURN CONCAT('O cClassTrib ', p_CClassTrib, ' não é aceito em NFC-e.');
    END IF;
    IF v_mono OR v_dif OR v_transf OR v_ajuste OR v_credpres OR v_estorno THEN
        RETURN CONCAT('O cClassTrib ', p_CClassTrib,
                      ' exige grupos do IBS/CBS (monofasia, diferimento, crédito presumido ou',
                      ' estorno) que este programa não emite.');
    END IF;
    RETURN NULL;
END //

-- Internal: refuses when the company's notes of today need the group and the year has no rates
-- (a register opening, a sale's start): no note is issued with zero rates and no sale is left
-- without its note.
DROP PROCEDURE IF EXISTS adm_ConferirAliquotasIbsCbs //
CREATE PROCEDURE adm_ConferirAliquotasIbsCbs(IN p_CodEmpresa INT)
    READS SQL DATA
BEGIN
    DECLARE v_msg VARCHAR(255);
    IF fn_IbsCbsEmpresa(p_CodEmpresa, CURDATE())
       AND NOT fn_IbsCbsTemAliquota(p_CodEmpresa, YEAR(CURDATE())) THEN
        SET v_msg = CONCAT('Não há alíquotas de IBS/CBS para ', YEAR(CURDATE()),
                           '. Cadastre-as em "Alíquotas IBS/CBS" antes de vender.');
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_msg;
    END IF;
END //

-- Internal: checks and stores a year's rates (p_CodEmpresa 0: the installation's).
DROP PROCEDURE IF EXISTS adm_DefinirAliquotasIbsCbs //
CREATE PROCEDURE adm_DefinirAliquotasIbsCbs(IN p_CodEmpresa INT, IN p_Ano INT, IN p_CBS DECIMAL(19,4),
                                            IN p_IBSUF DECIMAL(19,4), IN p_IBSMun DECIMAL(19,4))
    MODIFIES SQL DATA
BEGIN
    IF p_Ano IS NULL OR p_Ano NOT BETWEEN 2026 AND 2099 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Ano inválido (2026 a 2099).';
    END IF;
    IF p_CBS IS NULL OR p_IBSUF IS NULL OR p_IBSMun IS NULL
       OR p_CBS NOT BETWEEN 0 AND 100 OR p_IBSUF NOT BETWEEN 0 AND 100
       OR p_IBSMun NOT BETWEEN 0 AND 100 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'As alíquotas devem estar entre 0 e 100 %.';
    END IF;
    IF p_CBS = 0 AND p_IBSUF = 0 AND p_IBSMun = 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe ao menos uma alíquota maior que zero.';
    END IF;
    IF ROUND(p_CBS, 4) <> p_CBS OR ROUND(p_IBSUF, 4) <> p_IBSUF OR ROUND(p_IBSMun, 4) <> p_IBSMun THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'As alíquotas têm no máximo 4 casas decimais.';
    END IF;
    IF p_CodEmpresa <> 0 AND NOT EXISTS (SELECT 1 FROM empresa e WHERE e.CodigoEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Empresa não encontrada.';
    END IF;
    INSERT INTO ibscbs_aliquota (CodEmpresa, Ano, PCBS, PIBSUF, PIBSMun)
    VALUES (p_CodEmpresa, p_Ano, p_CBS, p_IBSUF, p_IBSMun)
    ON DUPLICATE KEY UPDATE PCBS = VALUES(PCBS), PIBSUF = VALUES(PIBSUF), PIBSMun = VALUES(PIBSMun);
END //

-- Internal (admin tool): the company's switch.
DROP PROCEDURE IF EXISTS adm_DefinirIbsCbs //
CREATE PROCEDURE adm_DefinirIbsCbs(IN p_CodEmpresa INT, IN p_Modo VARCHAR(10))
    MODIFIES SQL DATA
BEGIN
    IF COALESCE(p_Modo, '') NOT IN ('auto', 'sim', 'nao') THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'IBS/CBS: use auto, sim ou nao.';
    END IF;
    UPDATE empresa_fiscal f SET f.IbsCbs = p_Modo WHERE f.CodEmpresa = p_CodEmpresa;
    IF NOT EXISTS (SELECT 1 FROM empresa_fiscal f WHERE f.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Empresa sem dados fiscais.';
    END IF;
END //

-- Internal (admin tool): a product's pair, checked against the official table.
DROP PROCEDURE IF EXISTS adm_DefinirIbsCbsProduto //
CREATE PROCEDURE adm_DefinirIbsCbsProduto(IN p_CodEmpresa INT, IN p_Produto INT, IN p_Cst VARCHAR(10),
                                          IN p_CClassTrib VARCHAR(10))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_motivo VARCHAR(200) DEFAULT fn_IbsCbsProdutoInvalido(p_Cst, p_CClassTrib);
    IF v_motivo IS NOT NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_motivo;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM produto p WHERE p.Codigo = p_Produto AND p.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Produto não encontrado nesta empresa.';
    END IF;
    UPDATE produto p SET p.CstIbsCbs = p_Cst, p.CClassTrib = p_CClassTrib
     WHERE p.Codigo = p_Produto AND p.CodEmpresa = p_CodEmpresa;
END //

-- The product window: refuses a pair an NFC-e cannot carry, before anything is stored.
DROP PROCEDURE IF EXISTS SP_ConferirIbsCbs //
CREATE PROCEDURE SP_ConferirIbsCbs(IN p_Cst VARCHAR(10), IN p_CClassTrib VARCHAR(10),
                                   IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    DECLARE v_motivo VARCHAR(200);
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    SET v_motivo = fn_IbsCbsProdutoInvalido(p_Cst, p_CClassTrib);
    IF v_motivo IS NOT NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_motivo;
    END IF;
END //

-- The product window (manager, as the product's save): stores the pair, checked again.
DROP PROCEDURE IF EXISTS SP_GravarIbsCbsProduto //
CREATE PROCEDURE SP_GravarIbsCbsProduto(IN p_Produto INT, IN p_Cst VARCHAR(10), IN p_CClassTrib VARCHAR(10),
                                        IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    CALL adm_DefinirIbsCbsProduto(p_CodEmpresa, p_Produto, p_Cst, p_CClassTrib);
END //

-- A product's pair (the product window's fields).
DROP PROCEDURE IF EXISTS SP_ConsultaIbsCbsProduto //
CREATE PROCEDURE SP_ConsultaIbsCbsProduto(IN p_Produto INT, IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    SELECT p.CstIbsCbs, p.CClassTrib FROM produto p
     WHERE p.Codigo = p_Produto AND p.CodEmpresa = p_CodEmpresa;
END //

-- The rates that apply to the company, by year (its own or the installation's), and what today
-- asks: Exigido (today's notes carry the group), ExigidoProximo (next year's will), Hoje.
DROP PROCEDURE IF EXISTS SP_ConsultaAliquotasIbsCbs //
CREATE PROCEDURE SP_ConsultaAliquotasIbsCbs(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    SELECT a.Ano, a.PCBS, a.PIBSUF, a.PIBSMun,
           IF(a.CodEmpresa = 0, 'Instalação', 'Empresa') AS Origem,
           fn_IbsCbsEmpresa(p_CodEmpresa, CURDATE()) AS Exigido,
           fn_IbsCbsEmpresa(p_CodEmpresa, MAKEDATE(YEAR(CURDATE()) + 1, 365)) AS ExigidoProximo,
           CURDATE() AS Hoje
      FROM ibscbs_aliquota a
     WHERE a.CodEmpresa = p_CodEmpresa
        OR (a.CodEmpresa = 0 AND NOT EXISTS (SELECT 1 FROM ibscbs_aliquota b
                                              WHERE b.CodEmpresa = p_CodEmpresa AND b.Ano = a.Ano))
    UNION ALL
    SELECT NULL, NULL, NULL, NULL, NULL, fn_IbsCbsEmpresa(p_CodEmpresa, CURDATE()),
           fn_IbsCbsEmpresa(p_CodEmpresa, MAKEDATE(YEAR(CURDATE()) + 1, 365)), CURDATE()
    ORDER BY Ano IS NULL, Ano;
END //

-- The manager's "Alíquotas IBS/CBS": the company's own rates for a year.
DROP PROCEDURE IF EXISTS SP_GravarAliquotasIbsCbs //
CREATE PROCEDURE SP_GravarAliquotasIbsCbs(IN p_Ano INT, IN p_CBS DECIMAL(19,4), IN p_IBSUF DECIMAL(19,4),
                                          IN p_IBSMun DECIMAL(19,4), IN p_CodEmpresa INT,
                                          IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    CALL adm_DefinirAliquotasIbsCbs(p_CodEmpresa, p_Ano, p_CBS, p_IBSUF, p_IBSMun);
END //

-- What a note's IBSCBS group is built from: one row per item (its CST and cClassTrib with the
-- reductions of the official table) with, on each, whether the note carries the group (by its
-- issue day) and the rates of its issue year (NULL when the year has none).
DROP PROCEDURE IF EXISTS SP_IbsCbsNFCe //
CREATE PROCEDURE SP_IbsCbsNFCe(IN p_Nota INT, IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    SELECT i.CodItem, pr.CstIbsCbs, pr.CClassTrib,
           COALESCE(t.PRedIBS, 0) AS PRedIBS, COALESCE(t.PRedCBS, 0) AS PRedCBS,
           COALESCE(c.GIbsCbs, 1) AS GrupoIbsCbs,
           fn_IbsCbsExigido(f.IbsCbs, f.CRT, DATE(n.DataEmissao)) AS Exigido,
           COALESCE(e.PCBS, g.PCBS) AS PCBS, COALESCE(e.PIBSUF, g.PIBSUF) AS PIBSUF,
           COALESCE(e.PIBSMun, g.PIBSMun) AS PIBSMun
      FROM nfce n
      JOIN empresa_fiscal f ON f.CodEmpresa = n.CodEmpresa
      JOIN pedido_item i ON i.CodPedido = n.CodPedido
      JOIN produto pr ON pr.CodEmpresa = i.CodEmpresa AND pr.Codigo = i.Produto
      LEFT JOIN ibscbs_classtrib t ON t.CClassTrib = pr.CClassTrib
      LEFT JOIN ibscbs_cst c ON c.Cst = pr.CstIbsCbs
      LEFT JOIN ibscbs_aliquota e ON e.CodEmpresa = n.CodEmpresa AND e.Ano = YEAR(n.DataEmissao)
      LEFT JOIN ibscbs_aliquota g ON g.CodEmpresa = 0 AND g.Ano = YEAR(n.DataEmissao)
     WHERE n.NotaID = p_Nota AND n.CodEmpresa = p_CodEmpresa
     ORDER BY i.CodItem;
END //

DELIMITER ;
