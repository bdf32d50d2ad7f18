-- Quintabel, migração 4: recebido por parcela.
-- Cada parcela guarda quanto já recebeu (a soma das suas distribuições), para
-- que listas, cabeçalhos e totais não somem as distribuições a cada leitura.
-- Gatilhos na tabela das distribuições recalculam essa soma a cada inclusão,
-- alteração e exclusão, venha de onde vier (também das exclusões em cascata de
-- um recebimento). O recálculo lê a soma inteira pelo índice da parcela em vez
-- de somar e subtrair a diferença, que com valores REAL deixaria resíduos.
-- A vista parcelas_saldo passa a ler a coluna e mantém as mesmas colunas. O
-- índice das parcelas de uma venda passa a levar valor e recebido, para que o
-- recebido e o saldo de cada venda se leiam só do índice.
-- Script publicado: nunca editar; mudanças vão num novo.

ALTER TABLE parcelas ADD COLUMN recebido REAL NOT NULL DEFAULT 0;
DROP INDEX idx_parcelas_venda_situacao;

UPDATE parcelas SET recebido = s.soma FROM (SELECT parcela_id, SUM(valor) AS soma FROM recebimento_parcelas GROUP BY parcela_id) s WHERE s.parcela_id = parcelas.id;

CREATE INDEX idx_parcelas_venda_situacao ON parcelas (venda_id, status, data_vencimento, valor, recebido);

CREATE TRIGGER recebido_ao_incluir AFTER INSERT ON recebimento_parcelas BEGIN
  UPDATE parcelas SET recebido = (SELECT COALESCE(SUM(rp.valor), 0) FROM recebimento_parcelas rp WHERE rp.parcela_id = parcelas.id) WHERE id = NEW.parcela_id;
END;

CREATE TRIGGER recebido_ao_alterar AFTER UPDATE OF parcela_id, valor ON recebimento_parcelas BEGIN
  UPDATE parcelas SET recebido = (SELECT COALESCE(SUM(rp.valor), 0) FROM recebimento_parcelas rp WHERE rp.parcela_id = parcelas.id) WHERE id IN (OLD.parcela_id, NEW.parcela_id);
END;

CREATE TRIGGER recebido_ao_excluir AFTER DELETE ON recebimento_parcelas BEGIN
  UPDATE parcelas SET recebido = (SELECT COALESCE(SUM(rp.valor), 0) FROM recebimento_parcelas rp WHERE rp.parcela_id = parcelas.id) WHERE id = OLD.parcela_id;
END;

DROP VIEW parcelas_saldo;
CREATE VIEW parcelas_saldo AS SELECT p.id, p.venda_id, p.numero, p.valor, p.data_vencimento, p.data_pagamento, p.status, p.recebido AS pago FROM parcelas p;
