// A GTK text field for the end-to-end test: reports its text and pre-edit on standard
// output, one line per change ("ready" once the field has the keyboard focus).
#include <gtk/gtk.h>

#include <cstdio>

namespace {

void Say(const char* what, const char* text) {
  std::printf("%s %s\n", what, text);
  std::fflush(stdout);
}

void OnChanged(GtkEditable* editable, gpointer) {
  Say("text", gtk_entry_get_text(GTK_ENTRY(editable)));
}

void OnPreedit(GtkEntry*, gchar* preedit, gpointer) { Say("preedit", preedit); }

gboolean OnFocus(GtkWidget*, GdkEvent*, gpointer) {
  Say("ready", "");
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "TavelField");
  GtkWidget* entry = gtk_entry_new();
  gtk_container_add(GTK_CONTAINER(window), entry);
  g_signal_connect(entry, "changed", G_CALLBACK(OnChanged), nullptr);
  g_signal_connect(entry, "preedit-changed", G_CALLBACK(OnPreedit), nullptr);
  g_signal_connect(entry, "focus-in-event", G_CALLBACK(OnFocus), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
