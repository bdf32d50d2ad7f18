// @vitest-environment jsdom
import { useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Modal } from './Modal';

afterEach(cleanup);

/** A page with a heading, a button behind the dialog and the button that opens it. */
function Pagina({ conteudo }: { conteudo: (fechar: () => void) => React.ReactNode }) {
  const [aberto, setAberto] = useState(false);
  return (
    <main>
      <h1 tabIndex={-1}>Página</h1>
      <button type="button">Atrás</button>
      {!aberto && (
        <button type="button" onClick={() => setAberto(true)}>
          Abrir
        </button>
      )}
      {aberto && (
        <Modal titulo="Diálogo" aoFechar={() => setAberto(false)}>
          {conteudo(() => setAberto(false))}
        </Modal>
      )}
    </main>
  );
}

function Formulario({ fechar }: { fechar: () => void }) {
  return (
    <>
      <input aria-label="Valor" />
      <button type="button" disabled>
        Desligado
      </button>
      <button type="button" onClick={fechar}>
        Concluir
      </button>
    </>
  );
}

/** Opens the dialog from a button that stays on the page; returns that button. */
async function abrir(usuario: ReturnType<typeof userEvent.setup>) {
  const abridor = screen.getByRole('button', { name: 'Abrir' });
  abridor.focus();
  await usuario.keyboard('{Enter}');
  return abridor;
}

describe('Modal and the focus', () => {
  it('puts the focus on the first control of its body, not on the close button', async () => {
    const usuario = userEvent.setup();
    render(<Pagina conteudo={(fechar) => <Formulario fechar={fechar} />} />);
    await abrir(usuario);
    expect(document.activeElement).toBe(screen.getByRole('textbox', { name: 'Valor' }));
  });

  it('Tab from the last control goes to the first and Shift+Tab from the first to the last; disabled ones are skipped', async () => {
    const usuario = userEvent.setup();
    render(<Pagina conteudo={(fechar) => <Formulario fechar={fechar} />} />);
    await abrir(usuario);
    const ordem = ['Valor', 'Concluir', 'Fechar', 'Valor', 'Concluir'];
    for (const nome of ordem.slice(1)) {
      await usuario.tab();
      expect(document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.textContent).toBe(nome);
    }
    for (const nome of [...ordem].reverse().slice(1)) {
      await usuario.tab({ shift: true });
      expect(document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.textContent).toBe(nome);
    }
  });

  it.each([
    ['Esc', async (usuario: ReturnType<typeof userEvent.setup>) => usuario.keyboard('{Escape}')],
    ['its own button', async (usuario: ReturnType<typeof userEvent.setup>) => usuario.click(screen.getByRole('button', { name: 'Concluir' }))],
  ])('closed by %s, gives the focus back to the button that opened it', async (_, fechar) => {
    const usuario = userEvent.setup();
    function PaginaComAbridorFixo() {
      const [aberto, setAberto] = useState(false);
      return (
        <main>
          <button type="button" onClick={() => setAberto(true)}>
            Abrir
          </button>
          {aberto && (
            <Modal titulo="Diálogo" aoFechar={() => setAberto(false)}>
              <Formulario fechar={() => setAberto(false)} />
            </Modal>
          )}
        </main>
      );
    }
    render(<PaginaComAbridorFixo />);
    const abridor = await abrir(usuario);
    await usuario.click(screen.getByRole('textbox', { name: 'Valor' }));
    await fechar(usuario);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(abridor);
  });

  it('when the button that opened it is gone, gives the focus to the page heading', async () => {
    const usuario = userEvent.setup();
    render(<Pagina conteudo={(fechar) => <Formulario fechar={fechar} />} />);
    await abrir(usuario);
    await usuario.keyboard('{Escape}');
    expect(document.activeElement).toBe(screen.getByRole('heading', { name: 'Página' }));
  });

  it('opened by the page itself with the focus nowhere, gives the focus to the page heading when it closes', async () => {
    const usuario = userEvent.setup();
    function PaginaQueOferece() {
      const [aberto, setAberto] = useState(true);
      return (
        <main>
          <h1 tabIndex={-1}>Página</h1>
          {aberto && (
            <Modal titulo="Oferta" aoFechar={() => setAberto(false)}>
              <button type="button" autoFocus onClick={() => setAberto(false)}>
                Concluir
              </button>
            </Modal>
          )}
        </main>
      );
    }
    (document.activeElement as HTMLElement | null)?.blur();
    render(<PaginaQueOferece />);
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Concluir' }));
    await usuario.keyboard('{Enter}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole('heading', { name: 'Página' }));
  });

  it('a dialog that takes the place of another keeps the focus its own autoFocus gave', async () => {
    const usuario = userEvent.setup();
    function Passos() {
      const [passo, setPasso] = useState(1);
      return passo === 1 ? (
        <Modal titulo="Primeiro" aoFechar={() => undefined}>
          <button type="button" onClick={() => setPasso(2)}>
            Seguir
          </button>
        </Modal>
      ) : (
        <Modal titulo="Segundo" aoFechar={() => undefined}>
          <button type="button">Outro</button>
          <button type="button" autoFocus>
            Concluir
          </button>
        </Modal>
      );
    }
    render(<Passos />);
    await usuario.click(screen.getByRole('button', { name: 'Seguir' }));
    expect(screen.getByRole('dialog').getAttribute('aria-label')).toBe('Segundo');
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Concluir' }));
  });
});
