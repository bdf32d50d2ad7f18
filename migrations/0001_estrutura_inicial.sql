-- Quintabel, migração 1: estrutura inicial.
-- Cria a empresa, as configurações, os clientes, as vendas com seus itens e
-- parcelas, os orçamentos com seus itens e as despesas com seus itens, e os
-- índices de cada tabela. Script publicado: nunca editar; mudanças vão num novo.

CREATE TABLE empresa (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  nome TEXT NOT NULL,
  cpf_cnpj TEXT NOT NULL DEFAULT '',
  rua TEXT NOT NULL DEFAULT '',
  numero TEXT NOT NULL DEFAULT '',
  bairro TEXT NOT NULL DEFAULT '',
  cidade TEXT NOT NULL DEFAULT '',
  estado TEXT NOT NULL DEFAULT '',
  cep TEXT NOT NULL DEFAULT '',
  telefone TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  logo TEXT NOT NULL DEFAULT '',
  rodape TEXT NOT NULL DEFAULT ''
);

CREATE TABLE configuracoes (
  chave TEXT PRIMARY KEY,
  valor TEXT NOT NULL
);

CREATE TABLE clientes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nome TEXT NOT NULL,
  cpf_cnpj TEXT NOT NULL DEFAULT '',
  rua TEXT NOT NULL DEFAULT '',
  numero TEXT NOT NULL DEFAULT '',
  bairro TEXT NOT NULL DEFAULT '',
  cidade TEXT NOT NULL DEFAULT '',
  estado TEXT NOT NULL DEFAULT '',
  telefone TEXT NOT NULL DEFAULT '',
  whatsapp TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  observacao TEXT NOT NULL DEFAULT '',
  criado_em TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX idx_clientes_nome ON clientes (nome COLLATE NOCASE);

CREATE TABLE vendas (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  cliente_id INTEGER NOT NULL REFERENCES clientes(id),
  data_venda TEXT NOT NULL,
  total REAL NOT NULL DEFAULT 0,
  forma_pagamento TEXT NOT NULL DEFAULT 'avista' CHECK (forma_pagamento IN ('avista','parcelado')),
  meio_pagamento TEXT NOT NULL DEFAULT '',
  observacao TEXT NOT NULL DEFAULT '',
  orcamento_id INTEGER DEFAULT NULL,
  criado_em TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX idx_vendas_cliente ON vendas (cliente_id);
CREATE INDEX idx_vendas_data ON vendas (data_venda);

CREATE TABLE itens_venda (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  venda_id INTEGER NOT NULL REFERENCES vendas(id) ON DELETE CASCADE,
  quantidade REAL NOT NULL,
  descricao TEXT NOT NULL,
  valor_unitario REAL NOT NULL,
  subtotal REAL NOT NULL
);
CREATE INDEX idx_itens_venda ON itens_venda (venda_id);

CREATE TABLE parcelas (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  venda_id INTEGER NOT NULL REFERENCES vendas(id) ON DELETE CASCADE,
  numero INTEGER NOT NULL,
  valor REAL NOT NULL,
  data_vencimento TEXT NOT NULL,
  data_pagamento TEXT DEFAULT NULL,
  status TEXT NOT NULL DEFAULT 'pendente' CHECK (status IN ('pendente','pago'))
);
CREATE INDEX idx_parcelas_venda ON parcelas (venda_id);
CREATE INDEX idx_parcelas_venc ON parcelas (data_vencimento);
CREATE INDEX idx_parcelas_pag ON parcelas (data_pagamento);

CREATE TABLE orcamentos (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  cliente_id INTEGER NOT NULL REFERENCES clientes(id),
  data_orcamento TEXT NOT NULL,
  validade_dias INTEGER NOT NULL DEFAULT 15,
  total REAL NOT NULL DEFAULT 0,
  observacao TEXT NOT NULL DEFAULT '',
  venda_id INTEGER DEFAULT NULL,
  criado_em TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX idx_orcamentos_cliente ON orcamentos (cliente_id);

CREATE TABLE itens_orcamento (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  orcamento_id INTEGER NOT NULL REFERENCES orcamentos(id) ON DELETE CASCADE,
  quantidade REAL NOT NULL,
  descricao TEXT NOT NULL,
  valor_unitario REAL NOT NULL,
  subtotal REAL NOT NULL
);
CREATE INDEX idx_itens_orcamento ON itens_orcamento (orcamento_id);

CREATE TABLE despesas (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  fornecedor TEXT NOT NULL,
  data TEXT NOT NULL,
  total REAL NOT NULL DEFAULT 0,
  observacao TEXT NOT NULL DEFAULT '',
  criado_em TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX idx_despesas_data ON despesas (data);

CREATE TABLE itens_despesa (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  despesa_id INTEGER NOT NULL REFERENCES despesas(id) ON DELETE CASCADE,
  quantidade REAL NOT NULL,
  descricao TEXT NOT NULL,
  valor_unitario REAL NOT NULL,
  subtotal REAL NOT NULL
);
CREATE INDEX idx_itens_despesa ON itens_despesa (despesa_id);
