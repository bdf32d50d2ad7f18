-- Quintabel, migração 3: índices de consulta.
-- Índices que as listas, os relatórios e o painel usam num banco de anos:
-- o saldo de cada parcela lido só do índice das distribuições, e as parcelas de
-- uma venda com sua situação e vencimento. Um índice pela situação sozinha fica
-- de fora: sem estatísticas, o SQLite o preferiria ao da venda e leria todas as
-- parcelas em aberto para cada cliente.
-- Nenhum dado muda. Script publicado: nunca editar; mudanças vão num novo.

DROP INDEX idx_rp_parcela;
CREATE INDEX idx_rp_parcela_valor ON recebimento_parcelas (parcela_id, valor);

DROP INDEX idx_parcelas_venda;
CREATE INDEX idx_parcelas_venda_situacao ON parcelas (venda_id, status, data_vencimento);
