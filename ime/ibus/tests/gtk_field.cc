// A GTK text field for the end-to-end tests: reports its text and pre-edit on standard
// output, one line per change ("ready" once the field has the keyboard focus, "activate"
// with the text when Enter activates a one-line field). Line breaks are written as \n.
// Arguments: the window title, and "multi" for a multi-line field.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void Say(const char* what, const char* text) {
  std::string line = what;
  line += ' ';
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\n') {
      line += "\\n";
    } else if (*p == '\\') {
      line += "\\\\";
    } else {
      line += *p;
    }
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void OnEntryChanged(GtkEditable* editable, gpointer) {
  Say("text", gtk_entry_get_text(GTK_ENTRY(editable)));
}

void OnActivate(GtkEntry* entry, gpointer) { Say("activate", gtk_entry_get_text(entry)); }

void OnBufferChanged(GtkTextBuffer* buffer, gpointer) {
  GtkTextIter start;
  GtkTextIter end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
  Say("text", text);
  g_free(text);
}

void OnPreedit(GtkWidget*, gchar* preedit, gpointer) { Say("preedit", preedit); }

gboolean OnFocus(GtkWidget*, GdkEvent*, gpointer) {
  Say("ready", "");
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const char* title = argc > 1 ? argv[1] : "TavelField";
  const bool multi = argc > 2 && std::strcmp(argv[2], "multi") == 0;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), title);
  GtkWidget* field = nullptr;
  if (multi) {
    field = gtk_text_view_new();
    g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(field)), "changed",
                     G_CALLBACK(OnBufferChanged), nullptr);
  } else {
    field = gtk_entry_new();
    g_signal_connect(field, "changed", G_CALLBACK(OnEntryChanged), nullptr);
    g_signal_connect(field, "activate", G_CALLBACK(OnActivate), nullptr);
  }
  gtk_widget_set_size_request(field, 400, multi ? 200 : -1);
  gtk_container_add(GTK_CONTAINER(window), field);
  g_signal_connect(field, "preedit-changed", G_CALLBACK(OnPreedit), nullptr);
  g_signal_connect(field, "focus-in-event", G_CALLBACK(OnFocus), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
