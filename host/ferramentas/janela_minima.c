/* The engine's floor for the start measurement: one GTK window with one
 * WebKitWebView that loads one line of HTML. Prints the wall-clock time, in
 * microseconds, at which the page finished loading, then quits; with --ficar
 * it stays open, so that its memory can be read beside the program's. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

static gboolean ficar = FALSE;

static void carregou(WebKitWebView *vista, WebKitLoadEvent evento, gpointer dados) {
  (void)vista;
  (void)dados;
  if (evento != WEBKIT_LOAD_FINISHED) return;
  printf("%lld\n", (long long)g_get_real_time());
  fflush(stdout);
  if (!ficar) gtk_main_quit();
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  ficar = argc > 1 && strcmp(argv[1], "--ficar") == 0;
  GtkWidget *janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 1366, 820);
  GtkWidget *vista = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(janela), vista);
  g_signal_connect(vista, "load-changed", G_CALLBACK(carregou), NULL);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(vista), "<p>Olá</p>", NULL);
  gtk_widget_show_all(janela);
  gtk_main();
  return 0;
}
