/*
 * Switches WebKit to its other renderer through the environment when the X display lacks DRI3.
 */
#include "contorno_dmabuf.hpp"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace quintabel::contorno_dmabuf {

void aplicar_se_preciso() {
  GdkDisplay* tela = gdk_display_get_default();
  if (tela == nullptr || !GDK_IS_X11_DISPLAY(tela)) return;
  int codigo = 0;
  int evento = 0;
  int erro = 0;
  if (!XQueryExtension(gdk_x11_display_get_xdisplay(tela), "DRI3", &codigo, &evento, &erro)) {
    // FALSE keeps a value the user already set.
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  }
}

}  // namespace quintabel::contorno_dmabuf
