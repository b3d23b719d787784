/* Pastes what the clipboard holds the way a GTK program does, and tells what arrived:
 *   gtk_paste_probe OUT-FOLDER
 * prints one line per offered target ("target NAME"), then "image W H" for the picture GTK
 * reads, and writes the metafile and SVG targets to OUT-FOLDER/pasted.wmf and pasted.svg.
 * Exits 1 while the clipboard holds no metafile (its owner may not have copied yet). */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>

static int Save(GtkClipboard* clipboard, const char* target, const char* folder, const char* name) {
  GtkSelectionData* data = gtk_clipboard_wait_for_contents(clipboard, gdk_atom_intern(target, FALSE));
  if (data == NULL) return 0;
  gint length = 0;
  const guchar* bytes = gtk_selection_data_get_data_with_length(data, &length);
  char* path = g_build_filename(folder, name, NULL);
  const gboolean saved = length > 0 && g_file_set_contents(path, (const char*)bytes, length, NULL);
  g_free(path);
  gtk_selection_data_free(data);
  return saved;
}

int main(int argc, char** argv) {
  if (argc != 2 || !gtk_init_check(&argc, &argv)) return 2;
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  GdkAtom* targets = NULL;
  gint count = 0;
  if (!gtk_clipboard_wait_for_targets(clipboard, &targets, &count)) return 1;
  int metafile = 0;
  for (gint i = 0; i < count; ++i) {
    gchar* name = gdk_atom_name(targets[i]);
    printf("target %s\n", name);
    if (strcmp(name, "image/x-wmf") == 0) metafile = 1;
    g_free(name);
  }
  g_free(targets);
  if (!metafile) return 1;
  GdkPixbuf* image = gtk_clipboard_wait_for_image(clipboard);
  if (image != NULL) {
    printf("image %d %d\n", gdk_pixbuf_get_width(image), gdk_pixbuf_get_height(image));
    g_object_unref(image);
  }
  if (!Save(clipboard, "image/x-wmf", argv[1], "pasted.wmf")) return 3;
  if (!Save(clipboard, "image/svg+xml", argv[1], "pasted.svg")) return 3;
  printf("done\n");
  fflush(stdout);
  return 0;
}
