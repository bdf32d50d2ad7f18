-- Quintabel, migração 7: totais por vencimento.
-- Para cada data de vencimento, quantas parcelas há, o que lhes falta e o que
-- já receberam, separadas pelo que os filtros e as faixas de atraso do
-- relatório de parcelas perguntam a cada uma: a situação guardada, se ainda é
-- devida (pendente e de mais de meio centavo), se recebeu mais de meio centavo
-- e se lhe falta meio centavo ou menos (à paga não falta nada). Assim os
-- totais do relatório sem busca somam algumas linhas por dia em vez de todas
-- as parcelas de anos, e dão o mesmo que somar as parcelas, mesmo as que
-- fogem da regra (uma pendente que já recebeu tudo fica sem faixa como lá).
-- As somas são centavos inteiros, cada parcela arredondada ao centavo: somar e
-- subtrair a cada gravação não deixa resíduo, em qualquer ordem.
-- Gatilhos nas parcelas tiram a parcela antiga da sua linha e põem a nova na
-- dela a cada inclusão, alteração e exclusão, também as que o recebido sofre
-- pelos gatilhos da migração 4 e as exclusões em cascata de uma venda. A linha
-- que fica sem parcelas é apagada: a tabela é sempre o agrupamento das
-- parcelas, sem linhas vazias.
-- Script publicado: nunca editar; mudanças vão num novo.

CREATE TABLE totais_por_vencimento (
  data_vencimento TEXT NOT NULL,
  status TEXT NOT NULL,
  devida INTEGER NOT NULL,
  recebeu INTEGER NOT NULL,
  nada_falta INTEGER NOT NULL,
  quantidade INTEGER NOT NULL,
  falta_centavos INTEGER NOT NULL,
  recebido_centavos INTEGER NOT NULL,
  PRIMARY KEY (data_vencimento, status, devida, recebeu, nada_falta)
) WITHOUT ROWID;

INSERT INTO totais_por_vencimento
SELECT data_vencimento, status, status = 'pendente' AND valor > 0.005, recebido > 0.005,
  CASE WHEN status = 'pago' THEN 1 ELSE valor - recebido <= 0.005 END,
  COUNT(*), SUM(CASE WHEN status = 'pago' THEN 0 ELSE CAST(ROUND((valor - recebido) * 100) AS INTEGER) END),
  SUM(CAST(ROUND(recebido * 100) AS INTEGER))
FROM parcelas GROUP BY 1, 2, 3, 4, 5;

CREATE TRIGGER totais_por_vencimento_ao_incluir_parcela AFTER INSERT ON parcelas BEGIN
  INSERT INTO totais_por_vencimento VALUES (NEW.data_vencimento, NEW.status, NEW.status = 'pendente' AND NEW.valor > 0.005,
    NEW.recebido > 0.005, CASE WHEN NEW.status = 'pago' THEN 1 ELSE NEW.valor - NEW.recebido <= 0.005 END, 1,
    CASE WHEN NEW.status = 'pago' THEN 0 ELSE CAST(ROUND((NEW.valor - NEW.recebido) * 100) AS INTEGER) END,
    CAST(ROUND(NEW.recebido * 100) AS INTEGER))
  ON CONFLICT DO UPDATE SET quantidade = quantidade + 1, falta_centavos = falta_centavos + excluded.falta_centavos,
    recebido_centavos = recebido_centavos + excluded.recebido_centavos;
END;

CREATE TRIGGER totais_por_vencimento_ao_alterar_parcela AFTER UPDATE OF valor, data_vencimento, status, recebido ON parcelas BEGIN
  UPDATE totais_por_vencimento SET quantidade = quantidade - 1,
    falta_centavos = falta_centavos - CASE WHEN OLD.status = 'pago' THEN 0 ELSE CAST(ROUND((OLD.valor - OLD.recebido) * 100) AS INTEGER) END,
    recebido_centavos = recebido_centavos - CAST(ROUND(OLD.recebido * 100) AS INTEGER)
  WHERE data_vencimento = OLD.data_vencimento AND status = OLD.status AND devida = (OLD.status = 'pendente' AND OLD.valor > 0.005)
    AND recebeu = (OLD.recebido > 0.005) AND nada_falta = CASE WHEN OLD.status = 'pago' THEN 1 ELSE OLD.valor - OLD.recebido <= 0.005 END;
  DELETE FROM totais_por_vencimento WHERE data_vencimento = OLD.data_vencimento AND quantidade = 0;
  INSERT INTO totais_por_vencimento VALUES (NEW.data_vencimento, NEW.status, NEW.status = 'pendente' AND NEW.valor > 0.005,
    NEW.recebido > 0.005, CASE WHEN NEW.status = 'pago' THEN 1 ELSE NEW.valor - NEW.recebido <= 0.005 END, 1,
    CASE WHEN NEW.status = 'pago' THEN 0 ELSE CAST(ROUND((NEW.valor - NEW.recebido) * 100) AS INTEGER) END,
    CAST(ROUND(NEW.recebido * 100) AS INTEGER))
  ON CONFLICT DO UPDATE SET quantidade = quantidade + 1, falta_centavos = falta_centavos + excluded.falta_centavos,
    recebido_centavos = recebido_centavos + excluded.recebido_centavos;
END;

CREATE TRIGGER totais_por_vencimento_ao_excluir_parcela AFTER DELETE ON parcelas BEGIN
  UPDATE totais_por_vencimento SET quantidade = quantidade - 1,
    falta_centavos = falta_centavos - CASE WHEN OLD.status = 'pago' THEN 0 ELSE CAST(ROUND((OLD.valor - OLD.recebido) * 100) AS INTEGER) END,
    recebido_centavos = recebido_centavos - CAST(ROUND(OLD.recebido * 100) AS INTEGER)
  WHERE data_vencimento = OLD.data_vencimento AND status = OLD.status AND devida = (OLD.status = 'pendente' AND OLD.valor > 0.005)
    AND recebeu = (OLD.recebido > 0.005) AND nada_falta = CASE WHEN OLD.status = 'pago' THEN 1 ELSE OLD.valor - OLD.recebido <= 0.005 END;
  DELETE FROM totais_por_vencimento WHERE data_vencimento = OLD.data_vencimento AND quantidade = 0;
END;
