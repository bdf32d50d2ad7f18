-- Quintabel, migração 6: saldos por venda.
-- Cada venda guarda o que suas parcelas já receberam, o que as parcelas ainda
-- devidas (pendentes e de mais de meio centavo) deixam por receber e o
-- vencimento mais antigo entre elas, para que o cabeçalho e a lista de vendas,
-- e o que cada cliente deve, não somem as parcelas de todas as vendas a cada
-- leitura. Gatilhos nas parcelas recalculam os três a cada inclusão, alteração
-- e exclusão, também as que o recebido de uma parcela sofre pelos gatilhos da
-- migração 4. O recálculo lê as parcelas da venda inteiras pelo índice da
-- venda, na mesma ordem em que as listas as somavam: o recebido guardado é o
-- mesmo número, não só o mesmo valor em centavos.
-- O índice parcial das vendas com algo devido serve ao que os clientes devem;
-- o das parcelas pendentes, com tudo o que o painel e os totais das parcelas
-- em aberto somam, poupa-lhes ler todas as parcelas de anos; o das descrições
-- dos itens serve às buscas curtas demais para os trigramas.
-- Script publicado: nunca editar; mudanças vão num novo.

ALTER TABLE vendas ADD COLUMN recebido REAL NOT NULL DEFAULT 0;
ALTER TABLE vendas ADD COLUMN devido REAL NOT NULL DEFAULT 0;
ALTER TABLE vendas ADD COLUMN vencimento_aberto TEXT DEFAULT NULL;

UPDATE vendas SET (recebido, devido, vencimento_aberto) = (SELECT COALESCE(SUM(p.recebido), 0), COALESCE(SUM(CASE WHEN p.status = 'pendente' AND p.valor > 0.005 THEN p.valor - p.recebido END), 0), MIN(CASE WHEN p.status = 'pendente' AND p.valor > 0.005 THEN p.data_vencimento END) FROM parcelas p WHERE p.venda_id = vendas.id);

CREATE INDEX idx_vendas_devido ON vendas (cliente_id, devido) WHERE devido <> 0;
CREATE INDEX idx_parcelas_pendentes ON parcelas (data_vencimento, valor, recebido, venda_id, status) WHERE status = 'pendente';
CREATE INDEX idx_itens_venda_descricao ON itens_venda (descricao, venda_id);

CREATE TRIGGER saldo_da_venda_ao_incluir_parcela AFTER INSERT ON parcelas BEGIN
  UPDATE vendas SET (recebido, devido, vencimento_aberto) = (SELECT COALESCE(SUM(p.recebido), 0), COALESCE(SUM(CASE WHEN p.status = 'pendente' AND p.valor > 0.005 THEN p.valor - p.recebido END), 0), MIN(CASE WHEN p.status = 'pendente' AND p.valor > 0.005 THEN p.data_vencimento END) FROM parcelas p WHERE p.venda_id = vendas.id) WHERE id = NEW.venda_id;
END;

CREATE TRIGGER saldo_da_venda_ao_alterar_parcela AFTER UPDATE OF venda_id, valor, data_vencimento, status, recebido ON parcelas BEGIN
  UPDATE vendas SET (recebido, devido, vencimento_aberto) = (SELECT COALESCE(SUM(p.recebido), 0), COALESCE(SUM(CASE WHEN p.status = 'pendente' AND p.valor > 0.005 THEN p.valor - p.recebido END), 0), MIN(CASE WHEN p.status = 'pendente' AND p.valor > 0.005 THEN p.data_vencimento END) FROM parcelas p WHERE p.venda_id = vendas.id) WHERE id IN (OLD.venda_id, NEW.venda_id);
END;

CREATE TRIGGER saldo_da_venda_ao_excluir_parcela AFTER DELETE ON parcelas BEGIN
  UPDATE vendas SET (recebido, devido, vencimento_aberto) = (SELECT COALESCE(SUM(p.recebido), 0), COALESCE(SUM(CASE WHEN p.status = 'pendente' AND p.valor > 0.005 THEN p.valor - p.recebido END), 0), MIN(CASE WHEN p.status = 'pendente' AND p.valor > 0.005 THEN p.data_vencimento END) FROM parcelas p WHERE p.venda_id = vendas.id) WHERE id = OLD.venda_id;
END;
