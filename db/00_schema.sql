-- TILVAR schema. Applied in name order with the other db/NN_*.sql files; every statement is
-- idempotent, so re-applying upgrades an existing database in place and keeps its data.
-- Conventions: money in fixed point is DECIMAL(19,4); register amounts, costs and margins are
-- DOUBLE; flags read by the program as booleans are TINYINT(1); "no date" is NULL.
-- Every business row carries CodEmpresa (the tenant) and is reached through procedures only.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

-- Procedure parameters take the database's default character set when they are created:
-- make it utf8mb4 so accented text and password bytes survive.
ALTER DATABASE CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;

-- Installation settings (the password salt, the schema version).
CREATE TABLE IF NOT EXISTS configuracao (
    Chave VARCHAR(40) NOT NULL,
    Valor VARCHAR(255) NOT NULL,
    AtualizadoEm DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    PRIMARY KEY (Chave)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The database account each company's workstations use (the user name, any host). Every
-- procedure accepts only the company of the calling account.
CREATE TABLE IF NOT EXISTS conta_empresa (
    Conta VARCHAR(80) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    CodEmpresa INT NOT NULL,
    CriadaEm DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (Conta),
    KEY ix_conta_empresa (CodEmpresa)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Who acts on each connection: written by a successful login on it. A row belongs to one
-- connection of one server node (fn_No: host:port, a cluster node's wsrep UUID) since that node's start; a row left by an earlier
-- start of the node, whose connection numbers begin again, counts for nothing. A manager's login
-- also grants one consent (Consentimento) for the next cancellation or withdrawal on that
-- connection.
CREATE TABLE IF NOT EXISTS sessao (
    No VARCHAR(100) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    Conexao BIGINT UNSIGNED NOT NULL,
    Arranque BIGINT NOT NULL,
    CodEmpresa INT NOT NULL,
    Usuario INT NOT NULL,
    Gerente TINYINT(1) NOT NULL,
    Consentimento DATETIME NULL,
    Momento DATETIME NOT NULL,
    PRIMARY KEY (No, Conexao)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
-- The connection's secret of its login (adm_RegistrarSessao); a row without one (made before it
-- existed) counts for nothing.
ALTER TABLE sessao ADD COLUMN IF NOT EXISTS Token CHAR(32) CHARACTER SET ascii COLLATE ascii_bin NOT NULL DEFAULT '' AFTER Arranque;
DELETE FROM sessao WHERE Token = '';
-- Every call finds its session by its secret (and its connection id): one index seek.
ALTER TABLE sessao ADD INDEX IF NOT EXISTS ix_sessao_token (Token);

-- Companies (tenants). Cnpj holds the 14 digits only.
CREATE TABLE IF NOT EXISTS empresa (
    CodigoEmpresa INT NOT NULL,
    Cnpj CHAR(14) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    RazaoSocial VARCHAR(150) NOT NULL,
    Endereco VARCHAR(150) NOT NULL DEFAULT '',
    Numero VARCHAR(20) NOT NULL DEFAULT '',
    Estatus VARCHAR(10) NOT NULL DEFAULT 'ATIVO',
    CriadoEm DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (CodigoEmpresa),
    KEY ix_empresa_cnpj (Cnpj),
    CONSTRAINT ck_empresa_estatus CHECK (Estatus IN ('ATIVO', 'INATIVO'))
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Registers (tills).
CREATE TABLE IF NOT EXISTS caixa (
    CaixaID INT NOT NULL AUTO_INCREMENT,
    CodEmpresa INT NOT NULL,
    NomeCaixa VARCHAR(100) NOT NULL,
    Localizacao VARCHAR(100) NOT NULL DEFAULT '',
    CriadoEm DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (CaixaID),
    UNIQUE KEY uk_caixa_empresa_id (CodEmpresa, CaixaID),
    UNIQUE KEY uk_caixa_nome (CodEmpresa, NomeCaixa),
    CONSTRAINT fk_caixa_empresa FOREIGN KEY (CodEmpresa) REFERENCES empresa (CodigoEmpresa)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Logins. Nome compares exactly (case and spaces count); Senha is the login hash:
-- LOWER(SHA2(CONCAT(salt, password), 256)).
CREATE TABLE IF NOT EXISTS usuario (
    Codigo INT NOT NULL AUTO_INCREMENT,
    CodEmpresa INT NOT NULL,
    Nome VARCHAR(100) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL,
    Senha CHAR(64) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    Gerente TINYINT(1) NOT NULL DEFAULT 0,
    TCaixa TINYINT(1) NOT NULL DEFAULT 0,
    Caixa INT NULL,
    CriadoEm DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (Codigo),
    UNIQUE KEY uk_usuario_nome (CodEmpresa, Nome),
    KEY ix_usuario_caixa (Caixa),
    CONSTRAINT fk_usuario_empresa FOREIGN KEY (CodEmpresa) REFERENCES empresa (CodigoEmpresa),
    CONSTRAINT fk_usuario_caixa FOREIGN KEY (Caixa) REFERENCES caixa (CaixaID) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Salespeople / employees, each optionally linked to a login.
CREATE TABLE IF NOT EXISTS vendedor (
    Codigo INT NOT NULL AUTO_INCREMENT,
    CodEmpresa INT NOT NULL,
    Nome VARCHAR(100) NOT NULL,
    CodLogin INT NULL,
    Cargo VARCHAR(50) NOT NULL DEFAULT '',
    Fone VARCHAR(40) NOT NULL DEFAULT '',
    Cadastro DATETIME NULL,
    Nascimento DATETIME NULL,
    CPF VARCHAR(80) NOT NULL DEFAULT '',
    RG VARCHAR(100) NOT NULL DEFAULT '',
    Sexo VARCHAR(1) NOT NULL DEFAULT '',
    Celular VARCHAR(40) NOT NULL DEFAULT '',
    Email VARCHAR(150) NOT NULL DEFAULT '',
    Endereco VARCHAR(80) NOT NULL DEFAULT '',
    Numero INT NOT NULL DEFAULT 0,
    Complemento VARCHAR(50) NOT NULL DEFAULT '',
    Bairro VARCHAR(50) NOT NULL DEFAULT '',
    Cidade VARCHAR(150) NOT NULL DEFAULT '',
    Estado VARCHAR(2) NOT NULL DEFAULT '',
    Cep VARCHAR(9) NOT NULL DEFAULT '',
    Pais VARCHAR(50) NOT NULL DEFAULT '',
    DataAdmissao DATETIME NULL,
    Salario DECIMAL(19,4) NOT NULL DEFAULT 0,
    Departamento VARCHAR(40) NOT NULL DEFAULT '',
    TipoContrato VARCHAR(100) NOT NULL DEFAULT '',
    JornadaTrabalho VARCHAR(80) NOT NULL DEFAULT '',
    NumeroCTPS VARCHAR(50) NOT NULL DEFAULT '',
    SerieCTPS VARCHAR(150) NOT NULL DEFAULT '',
    Status VARCHAR(20) NOT NULL DEFAULT '',
    DataDemissao DATETIME NULL,
    PRIMARY KEY (Codigo),
    KEY ix_vendedor_empresa (CodEmpresa, Nome),
    KEY ix_vendedor_login (CodLogin),
    CONSTRAINT fk_vendedor_empresa FOREIGN KEY (CodEmpresa) REFERENCES empresa (CodigoEmpresa),
    CONSTRAINT fk_vendedor_login FOREIGN KEY (CodLogin) REFERENCES usuario (Codigo) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Suppliers.
CREATE TABLE IF NOT EXISTS fornecedor (
    Codigo INT NOT NULL AUTO_INCREMENT,
    CodEmpresa INT NOT NULL,
    Razao VARCHAR(100) NOT NULL DEFAULT '',
    NomeFantazia VARCHAR(100) NOT NULL DEFAULT '',
    Cnpj VARCHAR(100) NOT NULL DEFAULT '',
    InscricaoEstadual VARCHAR(80) NOT NULL DEFAULT '',
    Telefone VARCHAR(40) NOT NULL DEFAULT '',
    Email VARCHAR(150) NOT NULL DEFAULT '',
    Endereco VARCHAR(80) NOT NULL DEFAULT '',
    Numero INT NOT NULL DEFAULT 0,
    Complemento VARCHAR(50) NOT NULL DEFAULT '',
    Bairro VARCHAR(50) NOT NULL DEFAULT '',
    Cidade VARCHAR(150) NOT NULL DEFAULT '',
    Estado VARCHAR(2) NOT NULL DEFAULT '',
    CEP VARCHAR(9) NOT NULL DEFAULT '',
    Pais VARCHAR(50) NOT NULL DEFAULT '',
    RegimeTributario VARCHAR(150) NOT NULL DEFAULT '',
    DataCadastro DATETIME NULL,
    PRIMARY KEY (Codigo),
    UNIQUE KEY uk_fornecedor_empresa_id (CodEmpresa, Codigo),
    KEY ix_fornecedor_nome (CodEmpresa, NomeFantazia),
    CONSTRAINT fk_fornecedor_empresa FOREIGN KEY (CodEmpresa) REFERENCES empresa (CodigoEmpresa)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Products with their fiscal data and cost components. EstoqueAtual is the running balance of
-- estoque_movimento (kept in the same transaction as each ledger row).
CREATE TABLE IF NOT EXISTS produto (
    Codigo INT NOT NULL AUTO_INCREMENT,
    CodEmpresa INT NOT NULL,
    Descricao VARCHAR(150) NOT NULL,
    Custo DOUBLE NOT NULL DEFAULT 0,
    Margem DOUBLE NOT NULL DEFAULT 0,
    Situacao CHAR(1) NOT NULL DEFAULT 'A',
    caminhoImagem VARCHAR(255) NOT NULL DEFAULT '',
    EstoqueAtual DECIMAL(15,3) NOT NULL DEFAULT 0,
    CodigoBarras VARCHAR(50) NOT NULL DEFAULT '',
    unidade VARCHAR(10) NOT NULL DEFAULT 'UN',
    DataUltCompra DATETIME NULL,
    CodFornec INT NULL,
    Prateleira INT NOT NULL DEFAULT 0,
    Maximo INT NOT NULL DEFAULT 0,
    Minimo INT NOT NULL DEFAULT 0,
    ipi DECIMAL(19,4) NOT NULL DEFAULT 0,
    icm DECIMAL(19,4) NOT NULL DEFAULT 0,
    ncm VARCHAR(20) NOT NULL DEFAULT '',
    peso DECIMAL(19,4) NOT NULL DEFAULT 0,
    csosn VARCHAR(10) NOT NULL DEFAULT '',
    cfop INT NOT NULL DEFAULT 0,
    ICMSCST DECIMAL(19,4) NOT NULL DEFAULT 0,
    ICMSPICMS DECIMAL(19,4) NOT NULL DEFAULT 0,
    ICMSVICMS DECIMAL(19,4) NOT NULL DEFAULT 0,
    IPICST DECIMAL(19,4) NOT NULL DEFAULT 0,
    IPIVBC DECIMAL(19,4) NOT NULL DEFAULT 0,
    IPIVIPI DECIMAL(19,4) NOT NULL DEFAULT 0,
    PISCST DECIMAL(19,4) NOT NULL DEFAULT 0,
    PISVBC DECIMAL(19,4) NOT NULL DEFAULT 0,
    PISPPIS DECIMAL(19,4) NOT NULL DEFAULT 0,
    PISVPIS DECIMAL(19,4) NOT NULL DEFAULT 0,
    COFINSCST DECIMAL(19,4) NOT NULL DEFAULT 0,
    COFINSVBC DECIMAL(19,4) NOT NULL DEFAULT 0,
    COFINSPCOFINS DECIMAL(19,4) NOT NULL DEFAULT 0,
    COFINSVCOFINS DECIMAL(19,4) NOT NULL DEFAULT 0,
    CEST VARCHAR(20) NOT NULL DEFAULT '',
    DataCadastro DATETIME NULL,
    Categoria VARCHAR(100) NOT NULL DEFAULT '',
    CST VARCHAR(10) NOT NULL DEFAULT '',
    AliquotaIcms DECIMAL(19,4) NOT NULL DEFAULT 0,
    AliquotaIPI DECIMAL(19,4) NOT NULL DEFAULT 0,
    AliquotaPIS DECIMAL(19,4) NOT NULL DEFAULT 0,
    AliquotaCOFINS DECIMAL(19,4) NOT NULL DEFAULT 0,
    DataAtualizacao DATETIME NULL,
    Frete DECIMAL(19,4) NOT NULL DEFAULT 0,
    Seguro DECIMAL(19,4) NOT NULL DEFAULT 0,
    OutraDesp DECIMAL(19,4) NOT NULL DEFAULT 0,
    RedBcIcms DECIMAL(19,4) NOT NULL DEFAULT 0,
    BcIcms DECIMAL(19,4) NOT NULL DEFAULT 0,
    ImpFederal DECIMAL(19,4) NOT NULL DEFAULT 0,
    DespExtra DECIMAL(19,4) NOT NULL DEFAULT 0,
    CustoFinal DECIMAL(19,4) NOT NULL DEFAULT 0,
    PRIMARY KEY (Codigo),
    UNIQUE KEY uk_produto_empresa_id (CodEmpresa, Codigo),
    KEY ix_produto_descricao (CodEmpresa, Descricao),
    KEY ix_produto_fornecedor (CodFornec),
    CONSTRAINT ck_produto_situacao CHECK (Situacao IN ('A', 'I')),
    CONSTRAINT fk_produto_empresa FOREIGN KEY (CodEmpresa) REFERENCES empresa (CodigoEmpresa),
    CONSTRAINT fk_produto_fornecedor FOREIGN KEY (CodFornec) REFERENCES fornecedor (Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Selling price of one base unit before any packaging discount, derived and stored with the row:
-- final cost (or the cost price when no final cost is set) plus the margin, to the cent. This
-- column is the only place the rule lives; every procedure reads it.
ALTER TABLE produto ADD COLUMN IF NOT EXISTS PrecoVenda DECIMAL(19,4) AS
    (ROUND(COALESCE(NULLIF(CustoFinal, 0), CAST(Custo AS DECIMAL(19,4)))
           * (1 + CAST(Margem AS DECIMAL(19,6)) / 100), 2)) PERSISTENT;

-- Packagings: the sellable/countable forms of a product. Barcodes are unique per company and
-- compare exactly (no case folding, no trailing-space padding).
CREATE TABLE IF NOT EXISTS embalagem (
    id_embalagem INT NOT NULL AUTO_INCREMENT,
    CodEmpresa INT NOT NULL,
    Produto INT NOT NULL,
    CodigoBarras VARCHAR(50) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL,
    Embalagem VARCHAR(10) NOT NULL DEFAULT 'UN',
    Fator INT NOT NULL DEFAULT 1,
    Desconto DECIMAL(19,4) NOT NULL DEFAULT 0,
    PRIMARY KEY (id_embalagem),
    UNIQUE KEY uk_embalagem_barras (CodEmpresa, CodigoBarras),
    KEY ix_embalagem_produto (CodEmpresa, Produto),
    CONSTRAINT ck_embalagem_fator CHECK (Fator >= 1),
    CONSTRAINT fk_embalagem_produto FOREIGN KEY (CodEmpresa, Produto)
        REFERENCES produto (CodEmpresa, Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Register movements: one row from an opening to its closing. At most one open movement per
-- register (Aberto is 1 while open, NULL once closed; NULLs do not collide in the unique key).
-- Dinheiro..Sangria and ValorFinal are the amounts counted at closing; Sistema* are the totals
-- the server computed for the movement at that moment.
CREATE TABLE IF NOT EXISTS caixa_movimento (
    MovimentoID INT NOT NULL AUTO_INCREMENT,
    CodEmpresa INT NOT NULL,
    CaixaID INT NOT NULL,
    CodFunc INT NOT NULL DEFAULT 0,
    ValorInicial DOUBLE NOT NULL DEFAULT 0,
    DataHoraMovimento DATETIME NOT NULL,
    DataFechamento DATETIME NULL,
    TipoMovimento VARCHAR(10) NOT NULL DEFAULT 'ABERTO',
    Dinheiro DOUBLE NOT NULL DEFAULT 0,
    Debito DOUBLE NOT NULL DEFAULT 0,
    Credito DOUBLE NOT NULL DEFAULT 0,
    Cheque DOUBLE NOT NULL DEFAULT 0,
    Pix DOUBLE NOT NULL DEFAULT 0,
    Outros DOUBLE NOT NULL DEFAULT 0,
    Saida DOUBLE NOT NULL DEFAULT 0,
    Troco DOUBLE NOT NULL DEFAULT 0,
    Sangria DOUBLE NOT NULL DEFAULT 0,
    ValorFinal DOUBLE NOT NULL DEFAULT 0,
    SistemaDinheiro DOUBLE NULL,
    SistemaDebito DOUBLE NULL,
    SistemaCredito DOUBLE NULL,
    SistemaCheque DOUBLE NULL,
    SistemaPix DOUBLE NULL,
    SistemaOutros DOUBLE NULL,
    SistemaTroco DOUBLE NULL,
    SistemaSangria DOUBLE NULL,
    Aberto TINYINT AS (IF(DataFechamento IS NULL, 1, NULL)) PERSISTENT,
    PRIMARY KEY (MovimentoID),
    UNIQUE KEY uk_movimento_aberto (CaixaID, Aberto),
    KEY ix_movimento_data (CodEmpresa, CaixaID, DataHoraMovimento),
    CONSTRAINT ck_movimento_tipo CHECK (TipoMovimento IN ('ABERTO', 'FECHADO')),
    CONSTRAINT fk_movimento_caixa FOREIGN KEY (CodEmpresa, CaixaID)
        REFERENCES caixa (CodEmpresa, CaixaID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Cash withdrawals, each inside one movement.
CREATE TABLE IF NOT EXISTS sangria (
    SangriaID INT NOT NULL AUTO_INCREMENT,
    CodEmpresa INT NOT NULL,
    CaixaID INT NOT NULL,
    MovimentoID INT NOT NULL,
    DataHora DATETIME NOT NULL,
    Valor DOUBLE NOT NULL,
    Motivo VARCHAR(255) NOT NULL DEFAULT '',
    Operador INT NULL,
    CriadoEm DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (SangriaID),
    KEY ix_sangria_movimento (MovimentoID),
    KEY ix_sangria_data (CodEmpresa, DataHora),
    KEY ix_sangria_operador (Operador),
    CONSTRAINT fk_sangria_movimento FOREIGN KEY (MovimentoID) REFERENCES caixa_movimento (MovimentoID),
    CONSTRAINT fk_sangria_caixa FOREIGN KEY (CodEmpresa, CaixaID) REFERENCES caixa (CodEmpresa, CaixaID),
    CONSTRAINT fk_sangria_operador FOREIGN KEY (Operador) REFERENCES usuario (Codigo) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Sale orders. Estatus: 'ABERTO' (items may change), 'FINALIZADO' (paid), 'CANCELADO'.
-- ConexaoID/ConexaoServidor (connection id, the session's node: fn_SessaoNo) identify the session that created
-- the order, so each till finds only its own sale in progress. NomeVendedor keeps the
-- operator's name for the reports.
CREATE TABLE IF NOT EXISTS pedido_venda (
    Codigo INT NOT NULL AUTO_INCREMENT,
    CodEmpresa INT NOT NULL,
    CaixaID INT NOT NULL,
    MovimentoID INT NOT NULL,
    Vendedor INT NULL,
    NomeVendedor VARCHAR(100) NOT NULL DEFAULT '',
    Cliente INT NOT NULL DEFAULT 0,
    Data DATETIME NOT NULL,
    TotalDesconto DECIMAL(19,4) NOT NULL DEFAULT 0,
    TotalPedido DECIMAL(19,4) NOT NULL DEFAULT 0,
    Debito DECIMAL(19,4) NOT NULL DEFAULT 0,
    Credito DECIMAL(19,4) NOT NULL DEFAULT 0,
    Dinheiro DECIMAL(19,4) NOT NULL DEFAULT 0,
    Cheque DECIMAL(19,4) NOT NULL DEFAULT 0,
    Outros DECIMAL(19,4) NOT NULL DEFAULT 0,
    Pix DECIMAL(19,4) NOT NULL DEFAULT 0,
    Troco DECIMAL(19,4) NOT NULL DEFAULT 0,
    Estatus VARCHAR(10) NOT NULL DEFAULT 'ABERTO',
    UltimoItem INT NOT NULL DEFAULT 0,
    EstoqueBaixado TINYINT(1) NOT NULL DEFAULT 0,
    DataFinalizacao DATETIME NULL,
    CanceladoPor INT NULL,
    NomeCancelamento VARCHAR(100) NOT NULL DEFAULT '',
    MotivoCancelamento VARCHAR(255) NULL,
    DataCancelamento DATETIME NULL,
    ConexaoID BIGINT UNSIGNED NOT NULL,
    ConexaoServidor VARCHAR(100) NOT NULL DEFAULT '',
    CriadoEm DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (Codigo),
    KEY ix_pedido_conexao (CodEmpresa, ConexaoID, Estatus, Codigo),
    KEY ix_pedido_data (CodEmpresa, Data),
    KEY ix_pedido_caixa_data (CodEmpresa, CaixaID, Data),
    KEY ix_pedido_pendente (MovimentoID, Estatus, EstoqueBaixado),
    KEY ix_pedido_vendedor (Vendedor),
    KEY ix_pedido_cancelado_por (CanceladoPor),
    CONSTRAINT ck_pedido_estatus CHECK (Estatus IN ('ABERTO', 'FINALIZADO', 'CANCELADO')),
    CONSTRAINT fk_pedido_caixa FOREIGN KEY (CodEmpresa, CaixaID) REFERENCES caixa (CodEmpresa, CaixaID),
    CONSTRAINT fk_pedido_movimento FOREIGN KEY (MovimentoID) REFERENCES caixa_movimento (MovimentoID),
    CONSTRAINT fk_pedido_vendedor FOREIGN KEY (Vendedor) REFERENCES usuario (Codigo) ON DELETE SET NULL,
    CONSTRAINT fk_pedido_cancelado_por FOREIGN KEY (CanceladoPor) REFERENCES usuario (Codigo) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The creating session is named by server host and port (the servers of a cluster may share a
-- host); a movement's open and not yet written-off orders are found by one index seek.
ALTER TABLE pedido_venda MODIFY COLUMN ConexaoServidor VARCHAR(100) NOT NULL DEFAULT '';
ALTER TABLE pedido_venda ADD INDEX IF NOT EXISTS ix_pedido_pendente (MovimentoID, Estatus, EstoqueBaixado);
ALTER TABLE pedido_venda DROP INDEX IF EXISTS ix_pedido_movimento;

-- Sale items. CodItem is numbered 1, 2, 3... per order by the server (never reused);
-- Quantidade is in base units, QuantTela as entered. Descricao and Unidade are kept as sold.
CREATE TABLE IF NOT EXISTS pedido_item (
    CodPedido INT NOT NULL,
    CodItem INT NOT NULL,
    CodEmpresa INT NOT NULL,
    Produto INT NOT NULL,
    IdEmbalagem INT NULL,
    CodBarras VARCHAR(50) NOT NULL DEFAULT '',
    Descricao VARCHAR(150) NOT NULL DEFAULT '',
    Unidade VARCHAR(10) NOT NULL DEFAULT 'UN',
    Quantidade DECIMAL(15,3) NOT NULL,
    QuantTela DECIMAL(15,3) NOT NULL,
    ValorUnitario DECIMAL(19,4) NOT NULL DEFAULT 0,
    Desconto DECIMAL(19,4) NOT NULL DEFAULT 0,
    Total DECIMAL(19,4) NOT NULL DEFAULT 0,
    CriadoEm DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (CodPedido, CodItem),
    KEY ix_item_produto (CodEmpresa, Produto),
    KEY ix_item_embalagem (IdEmbalagem),
    CONSTRAINT fk_item_pedido FOREIGN KEY (CodPedido) REFERENCES pedido_venda (Codigo),
    CONSTRAINT fk_item_produto FOREIGN KEY (CodEmpresa, Produto) REFERENCES produto (CodEmpresa, Codigo),
    CONSTRAINT fk_item_embalagem FOREIGN KEY (IdEmbalagem) REFERENCES embalagem (id_embalagem) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Stock ledger: every change of a product's stock, in base units (signed).
-- Tipo: 'V' sale write-off, 'E' entry, 'DC' return to supplier, 'DV' return from customer,
-- 'AC' count adjustment. A sale item is written off at most once (uk_estoque_item).
CREATE TABLE IF NOT EXISTS estoque_movimento (
    MovID BIGINT NOT NULL AUTO_INCREMENT,
    CodEmpresa INT NOT NULL,
    Produto INT NOT NULL,
    IdEmbalagem INT NULL,
    CodBarras VARCHAR(50) NOT NULL DEFAULT '',
    Tipo VARCHAR(2) NOT NULL,
    Quantidade DECIMAL(15,3) NOT NULL,
    SaldoApos DECIMAL(15,3) NOT NULL DEFAULT 0,
    NF INT NULL,
    CodPedido INT NULL,
    CodItem INT NULL,
    Motivo VARCHAR(255) NOT NULL DEFAULT '',
    Usuario VARCHAR(100) NOT NULL DEFAULT '',
    DataHora DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (MovID),
    UNIQUE KEY uk_estoque_item (CodPedido, CodItem),
    KEY ix_estoque_produto (CodEmpresa, Produto, DataHora),
    KEY ix_estoque_saldo (CodEmpresa, Produto, MovID),
    KEY ix_estoque_data (CodEmpresa, DataHora),
    KEY ix_estoque_embalagem (IdEmbalagem),
    CONSTRAINT ck_estoque_tipo CHECK (Tipo IN ('V', 'E', 'DC', 'DV', 'AC')),
    CONSTRAINT fk_estoque_produto FOREIGN KEY (CodEmpresa, Produto) REFERENCES produto (CodEmpresa, Codigo),
    CONSTRAINT fk_estoque_embalagem FOREIGN KEY (IdEmbalagem) REFERENCES embalagem (id_embalagem) ON DELETE SET NULL,
    CONSTRAINT fk_estoque_pedido FOREIGN KEY (CodPedido) REFERENCES pedido_venda (Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The newest entry of a product is one seek on this index (its SaldoApos is the stock).
ALTER TABLE estoque_movimento ADD INDEX IF NOT EXISTS ix_estoque_saldo (CodEmpresa, Produto, MovID);

-- Running physical count per product (cleared per company).
CREATE TABLE IF NOT EXISTS estoque_contagem (
    CodEmpresa INT NOT NULL,
    Produto INT NOT NULL,
    Contagem INT NOT NULL DEFAULT 0,
    DiferencaInformada DECIMAL(15,3) NOT NULL DEFAULT 0,
    AtualizadoEm DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    PRIMARY KEY (CodEmpresa, Produto),
    CONSTRAINT fk_contagem_produto FOREIGN KEY (CodEmpresa, Produto) REFERENCES produto (CodEmpresa, Codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Accounts payable.
CREATE TABLE IF NOT EXISTS contas_pagar (
    Codigo INT NOT NULL AUTO_INCREMENT,
    CodEmpresa INT NOT NULL,
    Descricao VARCHAR(100) NOT NULL DEFAULT '',
    Emissao DATETIME NULL,
    Vencimento DATETIME NULL,
    Parcela VARCHAR(2) NOT NULL DEFAULT '',
    ValoraPagar DECIMAL(19,4) NOT NULL DEFAULT 0,
    ValorPago DECIMAL(19,4) NOT NULL DEFAULT 0,
    Banco VARCHAR(100) NOT NULL DEFAULT '',
    DataPagamento DATETIME NULL,
    Fatura VARCHAR(150) NOT NULL DEFAULT '',
    Prazo INT NOT NULL DEFAULT 0,
    CodiFor INT NULL,
    CodFunc INT NULL,
    Numcheque VARCHAR(50) NOT NULL DEFAULT '',
    CriadoEm DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (Codigo),
    KEY ix_pagar_empresa (CodEmpresa, Vencimento),
    KEY ix_pagar_fornecedor (CodiFor),
    KEY ix_pagar_func (CodFunc),
    CONSTRAINT fk_pagar_empresa FOREIGN KEY (CodEmpresa) REFERENCES empresa (CodigoEmpresa),
    CONSTRAINT fk_pagar_fornecedor FOREIGN KEY (CodiFor) REFERENCES fornecedor (Codigo),
    CONSTRAINT fk_pagar_func FOREIGN KEY (CodFunc) REFERENCES usuario (Codigo) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Accounts receivable. No customer registry is kept: CodCli is stored as given.
CREATE TABLE IF NOT EXISTS contas_receber (
    Codigo INT NOT NULL AUTO_INCREMENT,
    CodEmpresa INT NOT NULL,
    Descricao VARCHAR(100) NOT NULL DEFAULT '',
    Emissao DATETIME NULL,
    Vencimento DATETIME NULL,
    TipoPagamento VARCHAR(20) NOT NULL DEFAULT '',
    DataTransacao DATETIME NULL,
    Valorareceber DECIMAL(19,4) NOT NULL DEFAULT 0,
    ValorRecebido DECIMAL(19,4) NOT NULL DEFAULT 0,
    Banco VARCHAR(100) NOT NULL DEFAULT '',
    DataRecebimento DATETIME NULL,
    Fatura VARCHAR(150) NOT NULL DEFAULT '',
    NF VARCHAR(50) NOT NULL DEFAULT '',
    CodCli INT NOT NULL DEFAULT 0,
    Numcheque VARCHAR(50) NOT NULL DEFAULT '',
    CriadoEm DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (Codigo),
    KEY ix_receber_empresa (CodEmpresa, Vencimento),
    CONSTRAINT fk_receber_empresa FOREIGN KEY (CodEmpresa) REFERENCES empresa (CodigoEmpresa)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Reports over a period: the sales of a status by an index range over the company, the status
-- and the date; the items of a sale read from an index with what the ABC curve sums, instead of
-- the full rows.
ALTER TABLE pedido_venda ADD INDEX IF NOT EXISTS ix_pedido_estatus_data (CodEmpresa, Estatus, Data);
ALTER TABLE pedido_item ADD INDEX IF NOT EXISTS ix_item_pedido_produto (CodPedido, Produto, Quantidade);

-- Products sold by weight (unit 'KG') are sold, written off and kept in stock in kilograms with
-- three decimals (grams); products sold by the unit keep whole quantities (the item procedure
-- refuses a fraction for them). Upgrades a database made with whole quantities.
ALTER TABLE produto MODIFY COLUMN EstoqueAtual DECIMAL(15,3) NOT NULL DEFAULT 0;
ALTER TABLE pedido_item MODIFY COLUMN Quantidade DECIMAL(15,3) NOT NULL,
                        MODIFY COLUMN QuantTela DECIMAL(15,3) NOT NULL;
ALTER TABLE estoque_movimento MODIFY COLUMN Quantidade DECIMAL(15,3) NOT NULL,
                              MODIFY COLUMN SaldoApos DECIMAL(15,3) NOT NULL DEFAULT 0;
ALTER TABLE estoque_contagem MODIFY COLUMN DiferencaInformada DECIMAL(15,3) NOT NULL DEFAULT 0;

-- Scale labels: a product's code on the shop's scales (unique within the company; NULL = none).
ALTER TABLE produto ADD COLUMN IF NOT EXISTS CodigoBalanca INT NULL;
ALTER TABLE produto ADD UNIQUE INDEX IF NOT EXISTS uk_produto_balanca (CodEmpresa, CodigoBalanca);

-- How the company's scales write their EAN-13 labels: a prefix (1 or 2 digits), then the scale
-- code in DigitosCodigo digits, then the value in the digits left before the check digit: the
-- price in centavos (Valor 'PRECO') or the weight in grams ('PESO'). A shop whose scales print
-- both kinds gives each its own prefix. No row = prefix '2', 4 digits, price.
CREATE TABLE IF NOT EXISTS etiqueta_balanca (
    CodEmpresa INT NOT NULL,
    Prefixo VARCHAR(2) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    DigitosCodigo TINYINT NOT NULL DEFAULT 4,
    Valor VARCHAR(5) CHARACTER SET ascii COLLATE ascii_bin NOT NULL DEFAULT 'PRECO',
    AtualizadoEm DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    PRIMARY KEY (CodEmpresa, Prefixo),
    CONSTRAINT ck_etiqueta_prefixo CHECK (Prefixo REGEXP '^[0-9]{1,2}$'),
    CONSTRAINT ck_etiqueta_digitos CHECK (DigitosCodigo BETWEEN 4 AND 6),
    CONSTRAINT ck_etiqueta_valor CHECK (Valor IN ('PRECO', 'PESO')),
    CONSTRAINT fk_etiqueta_empresa FOREIGN KEY (CodEmpresa) REFERENCES empresa (CodigoEmpresa)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Manual openings of a register's cash drawer (the till's "F8 - Abrir Gaveta", each under a
-- supervisor's consent), within the movement they happened in: who was logged in on the till,
-- why and when. Openings for a cash sale or a withdrawal are not kept here: those records are.
CREATE TABLE IF NOT EXISTS gaveta_abertura (
    AberturaID INT NOT NULL AUTO_INCREMENT,
    CodEmpresa INT NOT NULL,
    CaixaID INT NOT NULL,
    MovimentoID INT NOT NULL,
    Usuario INT NULL,
    Motivo VARCHAR(255) NOT NULL DEFAULT '',
    DataHora DATETIME NOT NULL,
    PRIMARY KEY (AberturaID),
    KEY ix_gaveta_caixa_data (CodEmpresa, CaixaID, DataHora),
    KEY ix_gaveta_movimento (MovimentoID),
    KEY ix_gaveta_usuario (Usuario),
    CONSTRAINT fk_gaveta_caixa FOREIGN KEY (CodEmpresa, CaixaID) REFERENCES caixa (CodEmpresa, CaixaID),
    CONSTRAINT fk_gaveta_movimento FOREIGN KEY (MovimentoID) REFERENCES caixa_movimento (MovimentoID),
    CONSTRAINT fk_gaveta_usuario FOREIGN KEY (Usuario) REFERENCES usuario (Codigo) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- A register's last finalised sale (the second copy of its receipt) is one seek: the newest
-- order number under the company, the register and the status.
ALTER TABLE pedido_venda ADD INDEX IF NOT EXISTS ix_pedido_caixa_estatus (CodEmpresa, CaixaID, Estatus);

-- A sale in progress belongs to its till: the session that created the order (ConexaoID,
-- ConexaoServidor) and its operator (Vendedor). UltimaAtividade is its last change (start, an item
-- added or removed): another till's start or the register's closing settles an open order only
-- when it is idle longer than 'VendaOciosaMinutos' (configuracao; 30 when absent).
ALTER TABLE pedido_venda ADD COLUMN IF NOT EXISTS UltimaAtividade DATETIME NULL AFTER Estatus;
UPDATE pedido_venda SET UltimaAtividade = CriadoEm WHERE UltimaAtividade IS NULL;
INSERT IGNORE INTO configuracao (Chave, Valor) VALUES ('VendaOciosaMinutos', '30');

-- Writes that must land once (an item rung up, a withdrawal, a stock movement) carry a key the
-- workstation generated once and sends again with every retry (SP_DefinirChave); a key already
-- stored is that write sent again, answered with what was stored. NULL: a write without a key.
ALTER TABLE pedido_item ADD COLUMN IF NOT EXISTS Chave CHAR(32) CHARACTER SET ascii COLLATE ascii_bin NULL;
ALTER TABLE pedido_item ADD UNIQUE INDEX IF NOT EXISTS uk_item_chave (CodPedido, Chave);
ALTER TABLE sangria ADD COLUMN IF NOT EXISTS Chave CHAR(32) CHARACTER SET ascii COLLATE ascii_bin NULL;
ALTER TABLE sangria ADD UNIQUE INDEX IF NOT EXISTS uk_sangria_chave (CodEmpresa, Chave);
ALTER TABLE estoque_movimento ADD COLUMN IF NOT EXISTS Chave CHAR(32) CHARACTER SET ascii COLLATE ascii_bin NULL;
ALTER TABLE estoque_movimento ADD UNIQUE INDEX IF NOT EXISTS uk_estoque_chave (CodEmpresa, Chave);

-- Written by every change that takes a manager away (demotion, deletion): two such changes of one
-- company write the same row, so on a Galera cluster the second to commit loses at certification
-- (1213), runs again and sees the first (row locks are not seen by the other nodes). A table of
-- its own, not a column of empresa: the rows that point at the company keep their key checks free.
CREATE TABLE IF NOT EXISTS revisao_gerentes (
    CodEmpresa INT NOT NULL,
    Revisao INT UNSIGNED NOT NULL DEFAULT 0,
    PRIMARY KEY (CodEmpresa)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

INSERT INTO configuracao (Chave, Valor) VALUES ('VersaoEsquema', '1')
    ON DUPLICATE KEY UPDATE Valor = VALUES(Valor);
