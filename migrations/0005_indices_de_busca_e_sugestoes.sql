-- Quintabel, migração 5: índices de busca e sugestões de itens.
-- Índices de trigramas (FTS5) sobre os campos que a busca de clientes lê e
-- sobre a descrição dos itens de venda, que a busca de vendas lê. Apontam para
-- as próprias tabelas (content=) e gatilhos os mantêm a cada inclusão,
-- alteração e exclusão, também as em cascata de uma venda. Dobram maiúsculas
-- de todo o Unicode, e o LIKE das buscas só as de A a Z: servem para achar os
-- candidatos, e o LIKE de sempre decide quais ficam.
-- A tabela descricoes_usadas conta quantos itens de venda e de orçamento usam
-- cada descrição, mantida por gatilhos, para que as sugestões do editor de
-- itens não agrupem todos os itens a cada abertura.
-- Nenhum dado muda. Script publicado: nunca editar; mudanças vão num novo.

CREATE VIRTUAL TABLE busca_clientes USING fts5 (nome, cpf_cnpj, telefone, whatsapp, email, cidade, content = 'clientes', content_rowid = 'id', tokenize = 'trigram');
INSERT INTO busca_clientes (busca_clientes) VALUES ('rebuild');

CREATE TRIGGER busca_clientes_ao_incluir AFTER INSERT ON clientes BEGIN
  INSERT INTO busca_clientes (rowid, nome, cpf_cnpj, telefone, whatsapp, email, cidade) VALUES (NEW.id, NEW.nome, NEW.cpf_cnpj, NEW.telefone, NEW.whatsapp, NEW.email, NEW.cidade);
END;

CREATE TRIGGER busca_clientes_ao_alterar AFTER UPDATE OF id, nome, cpf_cnpj, telefone, whatsapp, email, cidade ON clientes BEGIN
  INSERT INTO busca_clientes (busca_clientes, rowid, nome, cpf_cnpj, telefone, whatsapp, email, cidade) VALUES ('delete', OLD.id, OLD.nome, OLD.cpf_cnpj, OLD.telefone, OLD.whatsapp, OLD.email, OLD.cidade);
  INSERT INTO busca_clientes (rowid, nome, cpf_cnpj, telefone, whatsapp, email, cidade) VALUES (NEW.id, NEW.nome, NEW.cpf_cnpj, NEW.telefone, NEW.whatsapp, NEW.email, NEW.cidade);
END;

CREATE TRIGGER busca_clientes_ao_excluir AFTER DELETE ON clientes BEGIN
  INSERT INTO busca_clientes (busca_clientes, rowid, nome, cpf_cnpj, telefone, whatsapp, email, cidade) VALUES ('delete', OLD.id, OLD.nome, OLD.cpf_cnpj, OLD.telefone, OLD.whatsapp, OLD.email, OLD.cidade);
END;

CREATE VIRTUAL TABLE busca_itens_venda USING fts5 (descricao, content = 'itens_venda', content_rowid = 'id', tokenize = 'trigram');
INSERT INTO busca_itens_venda (busca_itens_venda) VALUES ('rebuild');

CREATE TRIGGER busca_itens_venda_ao_incluir AFTER INSERT ON itens_venda BEGIN
  INSERT INTO busca_itens_venda (rowid, descricao) VALUES (NEW.id, NEW.descricao);
END;

CREATE TRIGGER busca_itens_venda_ao_alterar AFTER UPDATE OF id, descricao ON itens_venda BEGIN
  INSERT INTO busca_itens_venda (busca_itens_venda, rowid, descricao) VALUES ('delete', OLD.id, OLD.descricao);
  INSERT INTO busca_itens_venda (rowid, descricao) VALUES (NEW.id, NEW.descricao);
END;

CREATE TRIGGER busca_itens_venda_ao_excluir AFTER DELETE ON itens_venda BEGIN
  INSERT INTO busca_itens_venda (busca_itens_venda, rowid, descricao) VALUES ('delete', OLD.id, OLD.descricao);
END;

CREATE TABLE descricoes_usadas (
  descricao TEXT PRIMARY KEY,
  usos INTEGER NOT NULL
);
INSERT INTO descricoes_usadas (descricao, usos) SELECT descricao, COUNT(*) FROM (SELECT descricao FROM itens_venda UNION ALL SELECT descricao FROM itens_orcamento) GROUP BY descricao;
CREATE INDEX idx_descricoes_usadas_usos ON descricoes_usadas (usos DESC, descricao);

CREATE TRIGGER descricoes_de_itens_venda_ao_incluir AFTER INSERT ON itens_venda BEGIN
  INSERT INTO descricoes_usadas (descricao, usos) VALUES (NEW.descricao, 1) ON CONFLICT (descricao) DO UPDATE SET usos = usos + 1;
END;

CREATE TRIGGER descricoes_de_itens_venda_ao_alterar AFTER UPDATE OF descricao ON itens_venda BEGIN
  UPDATE descricoes_usadas SET usos = usos - 1 WHERE descricao = OLD.descricao;
  DELETE FROM descricoes_usadas WHERE descricao = OLD.descricao AND usos <= 0;
  INSERT INTO descricoes_usadas (descricao, usos) VALUES (NEW.descricao, 1) ON CONFLICT (descricao) DO UPDATE SET usos = usos + 1;
END;

CREATE TRIGGER descricoes_de_itens_venda_ao_excluir AFTER DELETE ON itens_venda BEGIN
  UPDATE descricoes_usadas SET usos = usos - 1 WHERE descricao = OLD.descricao;
  DELETE FROM descricoes_usadas WHERE descricao = OLD.descricao AND usos <= 0;
END;

CREATE TRIGGER descricoes_de_itens_orcamento_ao_incluir AFTER INSERT ON itens_orcamento BEGIN
  INSERT INTO descricoes_usadas (descricao, usos) VALUES (NEW.descricao, 1) ON CONFLICT (descricao) DO UPDATE SET usos = usos + 1;
END;

CREATE TRIGGER descricoes_de_itens_orcamento_ao_alterar AFTER UPDATE OF descricao ON itens_orcamento BEGIN
  UPDATE descricoes_usadas SET usos = usos - 1 WHERE descricao = OLD.descricao;
  DELETE FROM descricoes_usadas WHERE descricao = OLD.descricao AND usos <= 0;
  INSERT INTO descricoes_usadas (descricao, usos) VALUES (NEW.descricao, 1) ON CONFLICT (descricao) DO UPDATE SET usos = usos + 1;
END;

CREATE TRIGGER descricoes_de_itens_orcamento_ao_excluir AFTER DELETE ON itens_orcamento BEGIN
  UPDATE descricoes_usadas SET usos = usos - 1 WHERE descricao = OLD.descricao;
  DELETE FROM descricoes_usadas WHERE descricao = OLD.descricao AND usos <= 0;
END;
