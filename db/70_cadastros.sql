-- Registries: salespeople (employees, each optionally linked to a login) and suppliers.

SET NAMES utf8mb4;
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

DELIMITER //

-- Salespeople of the company, whole rows (personal documents, salary): managers only. Operador
-- and Nome are the salesperson's name, Login the linked user's login name, CodLogin that user's
-- key, NomeCaixa the name of that user's register.
DROP PROCEDURE IF EXISTS SP_ConsultaVendedor //
CREATE PROCEDURE SP_ConsultaVendedor(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    SELECT v.Codigo, v.Nome AS Operador, COALESCE(u.Nome, '') AS Login, v.Nome, v.CodLogin,
           COALESCE(c.NomeCaixa, '') AS NomeCaixa,
           v.Cargo, v.Fone, v.Cadastro, v.Nascimento, v.CPF, v.RG, v.Sexo, v.Celular, v.Email,
           v.Endereco, v.Numero, v.Complemento, v.Bairro, v.Cidade, v.Estado, v.Cep, v.Pais,
           v.DataAdmissao, v.Salario, v.Departamento, v.TipoContrato, v.JornadaTrabalho,
           v.NumeroCTPS AS NumeroCtps, v.SerieCTPS AS SerieCtps, v.Status, v.DataDemissao
      FROM vendedor v
      LEFT JOIN usuario u ON u.Codigo = v.CodLogin
      LEFT JOIN caixa c ON c.CaixaID = u.Caixa
     WHERE v.CodEmpresa = p_CodEmpresa
     ORDER BY v.Nome, v.Codigo;
END //

-- The operator picker's list, for any user of the company: who the operators are and nothing
-- else (the columns of SP_ConsultaVendedor the picker reads).
DROP PROCEDURE IF EXISTS SP_ConsultaOperadores //
CREATE PROCEDURE SP_ConsultaOperadores(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaSessao(p_CodEmpresa, p_CodCnpj);
    SELECT v.Codigo, v.Nome AS Operador, COALESCE(u.Nome, '') AS Login, v.Nome, v.CodLogin,
           COALESCE(c.NomeCaixa, '') AS NomeCaixa
      FROM vendedor v
      LEFT JOIN usuario u ON u.Codigo = v.CodLogin
      LEFT JOIN caixa c ON c.CaixaID = u.Caixa
     WHERE v.CodEmpresa = p_CodEmpresa
     ORDER BY v.Nome, v.Codigo;
END //

-- New salesperson. Codlogin 0 means no login, otherwise it must be a user of the company.
-- Cadastro empty means now.
DROP PROCEDURE IF EXISTS SP_InserirVendedor //
CREATE PROCEDURE SP_InserirVendedor(
    IN p_Nome VARCHAR(100), IN p_Codlogin INT, IN p_Cargo VARCHAR(50), IN p_Fone VARCHAR(40),
    IN p_Cadastro DATETIME, IN p_Nascimento DATETIME, IN p_CPF VARCHAR(80), IN p_RG VARCHAR(100),
    IN p_Sexo VARCHAR(1), IN p_Celular VARCHAR(40), IN p_Email VARCHAR(150), IN p_Endereco VARCHAR(80),
    IN p_Numero INT, IN p_Complemento VARCHAR(50), IN p_Bairro VARCHAR(50), IN p_Cidade VARCHAR(150),
    IN p_Estado VARCHAR(2), IN p_Cep VARCHAR(9), IN p_Pais VARCHAR(50), IN p_DataAdmissao DATETIME,
    IN p_Salario DECIMAL(19,4), IN p_Departamento VARCHAR(40), IN p_TipoContrato VARCHAR(100),
    IN p_JornadaTrabalho VARCHAR(80), IN p_NumeroCTPS VARCHAR(50), IN p_SerieCTPS VARCHAR(150),
    IN p_Status VARCHAR(20), IN p_DataDemissao DATETIME,
    IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    IF p_Nome IS NULL OR TRIM(p_Nome) = '' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe o nome do funcionário.';
    END IF;
    IF COALESCE(p_Codlogin, 0) <> 0 AND NOT EXISTS (
            SELECT 1 FROM usuario u WHERE u.Codigo = p_Codlogin AND u.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Login não encontrado nesta empresa.';
    END IF;
    INSERT INTO vendedor (CodEmpresa, Nome, CodLogin, Cargo, Fone, Cadastro, Nascimento, CPF, RG, Sexo,
                          Celular, Email, Endereco, Numero, Complemento, Bairro, Cidade, Estado, Cep,
                          Pais, DataAdmissao, Salario, Departamento, TipoContrato, JornadaTrabalho,
                          NumeroCTPS, SerieCTPS, Status, DataDemissao)
    VALUES (p_CodEmpresa, p_Nome, NULLIF(p_Codlogin, 0), COALESCE(p_Cargo, ''), COALESCE(p_Fone, ''),
            COALESCE(fn_Data(p_Cadastro), NOW()), fn_Data(p_Nascimento), COALESCE(p_CPF, ''),
            COALESCE(p_RG, ''), COALESCE(p_Sexo, ''), COALESCE(p_Celular, ''), COALESCE(p_Email, ''),
            COALESCE(p_Endereco, ''), COALESCE(p_Numero, 0), COALESCE(p_Complemento, ''),
            COALESCE(p_Bairro, ''), COALESCE(p_Cidade, ''), COALESCE(p_Estado, ''), COALESCE(p_Cep, ''),
            COALESCE(p_Pais, ''), fn_Data(p_DataAdmissao), COALESCE(p_Salario, 0),
            COALESCE(p_Departamento, ''), COALESCE(p_TipoContrato, ''), COALESCE(p_JornadaTrabalho, ''),
            COALESCE(p_NumeroCTPS, ''), COALESCE(p_SerieCTPS, ''), COALESCE(p_Status, ''),
            fn_Data(p_DataDemissao));
END //

-- Changes a salesperson. Cadastro empty keeps the stored registration date.
DROP PROCEDURE IF EXISTS SP_AlterarVendedor //
CREATE PROCEDURE SP_AlterarVendedor(
    IN p_Codigo INT,
    IN p_Nome VARCHAR(100), IN p_Codlogin INT, IN p_Cargo VARCHAR(50), IN p_Fone VARCHAR(40),
    IN p_Cadastro DATETIME, IN p_Nascimento DATETIME, IN p_CPF VARCHAR(80), IN p_RG VARCHAR(100),
    IN p_Sexo VARCHAR(1), IN p_Celular VARCHAR(40), IN p_Email VARCHAR(150), IN p_Endereco VARCHAR(80),
    IN p_Numero INT, IN p_Complemento VARCHAR(50), IN p_Bairro VARCHAR(50), IN p_Cidade VARCHAR(150),
    IN p_Estado VARCHAR(2), IN p_Cep VARCHAR(9), IN p_Pais VARCHAR(50), IN p_DataAdmissao DATETIME,
    IN p_Salario DECIMAL(19,4), IN p_Departamento VARCHAR(40), IN p_TipoContrato VARCHAR(100),
    IN p_JornadaTrabalho VARCHAR(80), IN p_NumeroCTPS VARCHAR(50), IN p_SerieCTPS VARCHAR(150),
    IN p_Status VARCHAR(20), IN p_DataDemissao DATETIME,
    IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    IF NOT EXISTS (SELECT 1 FROM vendedor v WHERE v.Codigo = p_Codigo AND v.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Funcionário não encontrado nesta empresa.';
    END IF;
    IF p_Nome IS NULL OR TRIM(p_Nome) = '' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe o nome do funcionário.';
    END IF;
    IF COALESCE(p_Codlogin, 0) <> 0 AND NOT EXISTS (
            SELECT 1 FROM usuario u WHERE u.Codigo = p_Codlogin AND u.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Login não encontrado nesta empresa.';
    END IF;
    UPDATE vendedor v
       SET v.Nome = p_Nome,
           v.CodLogin = NULLIF(p_Codlogin, 0),
           v.Cargo = COALESCE(p_Cargo, ''),
           v.Fone = COALESCE(p_Fone, ''),
           v.Cadastro = COALESCE(fn_Data(p_Cadastro), v.Cadastro),
           v.Nascimento = fn_Data(p_Nascimento),
           v.CPF = COALESCE(p_CPF, ''),
           v.RG = COALESCE(p_RG, ''),
           v.Sexo = COALESCE(p_Sexo, ''),
           v.Celular = COALESCE(p_Celular, ''),
           v.Email = COALESCE(p_Email, ''),
           v.Endereco = COALESCE(p_Endereco, ''),
           v.Numero = COALESCE(p_Numero, 0),
           v.Complemento = COALESCE(p_Complemento, ''),
           v.Bairro = COALESCE(p_Bairro, ''),
           v.Cidade = COALESCE(p_Cidade, ''),
           v.Estado = COALESCE(p_Estado, ''),
           v.Cep = COALESCE(p_Cep, ''),
           v.Pais = COALESCE(p_Pais, ''),
           v.DataAdmissao = fn_Data(p_DataAdmissao),
           v.Salario = COALESCE(p_Salario, 0),
           v.Departamento = COALESCE(p_Departamento, ''),
           v.TipoContrato = COALESCE(p_TipoContrato, ''),
           v.JornadaTrabalho = COALESCE(p_JornadaTrabalho, ''),
           v.NumeroCTPS = COALESCE(p_NumeroCTPS, ''),
           v.SerieCTPS = COALESCE(p_SerieCTPS, ''),
           v.Status = COALESCE(p_Status, ''),
           v.DataDemissao = fn_Data(p_DataDemissao)
     WHERE v.Codigo = p_Codigo AND v.CodEmpresa = p_CodEmpresa;
END //

DROP PROCEDURE IF EXISTS SP_DeletarVendedor //
CREATE PROCEDURE SP_DeletarVendedor(IN p_Codigo INT, IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    DELETE v FROM vendedor v WHERE v.Codigo = p_Codigo AND v.CodEmpresa = p_CodEmpresa;
    IF ROW_COUNT() = 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Funcionário não encontrado nesta empresa.';
    END IF;
END //

-- Suppliers of the company.
DROP PROCEDURE IF EXISTS SP_ConsultaFornecedores //
CREATE PROCEDURE SP_ConsultaFornecedores(IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    READS SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    SELECT f.Codigo, f.Razao, f.NomeFantazia, f.CEP, f.Endereco, f.Numero, f.Bairro, f.Cidade,
           f.Estado, f.Complemento, f.Cnpj, f.InscricaoEstadual, f.Pais, f.RegimeTributario,
           f.Email, f.Telefone, f.DataCadastro
      FROM fornecedor f
     WHERE f.CodEmpresa = p_CodEmpresa
     ORDER BY f.Codigo;
END //

-- New supplier. The CNPJ is required and stored as typed; two suppliers of one company may not
-- share a CNPJ (compared by its digits). DataCadastro empty means now.
DROP PROCEDURE IF EXISTS SP_InserirFornecedor //
CREATE PROCEDURE SP_InserirFornecedor(
    IN p_Razao VARCHAR(100), IN p_Cnpj VARCHAR(100), IN p_InscricaoEstadual VARCHAR(80),
    IN p_Telefone VARCHAR(40), IN p_Email VARCHAR(150), IN p_Endereco VARCHAR(80), IN p_Numero INT,
    IN p_Complemento VARCHAR(50), IN p_Bairro VARCHAR(50), IN p_Cidade VARCHAR(150),
    IN p_Estado VARCHAR(2), IN p_Cep VARCHAR(9), IN p_Pais VARCHAR(50),
    IN p_RegimeTributario VARCHAR(150), IN p_DataCadastro DATETIME, IN p_NomeFantazia VARCHAR(100),
    IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    IF p_Cnpj IS NULL OR TRIM(p_Cnpj) = '' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Necessário informar o CNPJ.';
    END IF;
    IF EXISTS (SELECT 1 FROM fornecedor f
                WHERE f.CodEmpresa = p_CodEmpresa
                  AND REGEXP_REPLACE(f.Cnpj, '[^0-9]', '') = REGEXP_REPLACE(p_Cnpj, '[^0-9]', '')
                  AND REGEXP_REPLACE(p_Cnpj, '[^0-9]', '') <> '') THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Já existe um fornecedor com este CNPJ.';
    END IF;
    INSERT INTO fornecedor (CodEmpresa, Razao, NomeFantazia, Cnpj, InscricaoEstadual, Telefone, Email,
                            Endereco, Numero, Complemento, Bairro, Cidade, Estado, CEP, Pais,
                            RegimeTributario, DataCadastro)
    VALUES (p_CodEmpresa, COALESCE(p_Razao, ''), COALESCE(p_NomeFantazia, ''), p_Cnpj,
            COALESCE(p_InscricaoEstadual, ''), COALESCE(p_Telefone, ''), COALESCE(p_Email, ''),
            COALESCE(p_Endereco, ''), COALESCE(p_Numero, 0), COALESCE(p_Complemento, ''),
            COALESCE(p_Bairro, ''), COALESCE(p_Cidade, ''), COALESCE(p_Estado, ''), COALESCE(p_Cep, ''),
            COALESCE(p_Pais, ''), COALESCE(p_RegimeTributario, ''),
            COALESCE(fn_Data(p_DataCadastro), NOW()));
END //

-- Changes a supplier. DataCadastro is ignored: the registration date is kept.
DROP PROCEDURE IF EXISTS SP_AlterarFornecedor //
CREATE PROCEDURE SP_AlterarFornecedor(
    IN p_Codigo INT,
    IN p_Razao VARCHAR(100), IN p_Cnpj VARCHAR(100), IN p_InscricaoEstadual VARCHAR(80),
    IN p_Telefone VARCHAR(40), IN p_Email VARCHAR(150), IN p_Endereco VARCHAR(80), IN p_Numero INT,
    IN p_Complemento VARCHAR(50), IN p_Bairro VARCHAR(50), IN p_Cidade VARCHAR(150),
    IN p_Estado VARCHAR(2), IN p_Cep VARCHAR(9), IN p_Pais VARCHAR(50),
    IN p_RegimeTributario VARCHAR(150), IN p_DataCadastro DATETIME, IN p_NomeFantazia VARCHAR(100),
    IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    CALL VerificaGerente(p_CodEmpresa, p_CodCnpj);
    IF NOT EXISTS (SELECT 1 FROM fornecedor f WHERE f.Codigo = p_Codigo AND f.CodEmpresa = p_CodEmpresa) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Fornecedor não encontrado nesta empresa.';
    END IF;
    IF p_Cnpj IS NULL OR TRIM(p_Cnpj) = '' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Necessário informar o CNPJ.';
    END IF;
    IF EXISTS (SELECT 1 FROM fornecedor f
                WHERE f.CodEmpresa = p_CodEmpresa AND f.Codigo <> p_Codigo
                  AND REGEXP_REPLACE(f.Cnpj, '[^0-9]', '') = REGEXP_REPLACE(p_Cnpj, '[^0-9]', '')
                  AND REGEXP_REPLACE(p_Cnpj, '[^0-9]', '') <> '') THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Já existe um fornecedor com este CNPJ.';
    END IF;
    UPDATE fornecedor f
       SET f.Razao = COALESCE(p_Razao, ''),
           f.NomeFantazia = COALESCE(p_NomeFantazia, ''),
           f.Cnpj = p_Cnpj,
           f.InscricaoEstadual = COALESCE(p_InscricaoEstadual, ''),
           f.Telefone = COALESCE(p_Telefone, ''),
           f.Email = COALESCE(p_Email, ''),
           f.Endereco = COALESCE(p_Endereco, ''),
           f.Numero = COALESCE(p_Numero, 0),
           f.Complemento = COALESCE(p_Complemento, ''),
           f.Bairro = COALESCE(p_Bairro, ''),
           f.Cidade = COALESCE(p_Cidade, ''),
           f.Estado = COALESCE(p_Estado, ''),
           f.CEP = COALESCE(p_Cep, ''),
           f.Pais = COALESCE(p_Pais, ''),
           f.RegimeTributario = COALESCE(p_RegimeTributario, '')
     WHERE f.Codigo = p_Codigo AND f.CodEmpresa = p_CodEmpresa;
END //

DELIMITER ;
