-- Quintabel, migração 2: pagamentos parciais.
-- Cria os recebimentos (dinheiro que entrou de um cliente) e sua distribuição
-- pelas parcelas, converte cada parcela já paga num recebimento do mesmo valor
-- e data com uma distribuição integral, e cria a vista parcelas_saldo.
-- Script publicado: nunca editar; mudanças vão num novo.

CREATE TABLE recebimentos (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  cliente_id INTEGER NOT NULL REFERENCES clientes(id),
  data TEXT NOT NULL,
  valor REAL NOT NULL,
  meio TEXT NOT NULL DEFAULT '',
  observacao TEXT NOT NULL DEFAULT '',
  criado_em TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX idx_recebimentos_cliente ON recebimentos (cliente_id);
CREATE INDEX idx_recebimentos_data ON recebimentos (data);

CREATE TABLE recebimento_parcelas (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  recebimento_id INTEGER NOT NULL REFERENCES recebimentos(id) ON DELETE CASCADE,
  parcela_id INTEGER NOT NULL REFERENCES parcelas(id),
  valor REAL NOT NULL
);
CREATE INDEX idx_rp_recebimento ON recebimento_parcelas (recebimento_id);
CREATE INDEX idx_rp_parcela ON recebimento_parcelas (parcela_id);

INSERT INTO recebimentos (id, cliente_id, data, valor, meio) SELECT p.id, v.cliente_id, COALESCE(p.data_pagamento, p.data_vencimento), p.valor, v.meio_pagamento FROM parcelas p JOIN vendas v ON v.id = p.venda_id WHERE p.status = 'pago' AND p.valor > 0;

INSERT INTO recebimento_parcelas (recebimento_id, parcela_id, valor) SELECT id, id, valor FROM recebimentos;

CREATE VIEW parcelas_saldo AS SELECT p.*, COALESCE((SELECT SUM(rp.valor) FROM recebimento_parcelas rp WHERE rp.parcela_id = p.id), 0) AS pago FROM parcelas p;
