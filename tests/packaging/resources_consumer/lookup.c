/* Finds every path of MANIFEST, one to a line, in the bundle and compares its size and bytes
 * with the file in ASSETS; then paths the bundle does not hold, and the second bundle.
 *   lookup_c MANIFEST ASSETS */
#include "assets.h"
#include "extra.h"
/* A header included again adds nothing. */
#include "assets.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef WITH_CXX
int found_from_cxx(const char* path, const struct octavel_resource* resource);
#endif

typedef const struct octavel_resource* (*finder)(const char* path);

static int failures = 0;

static void fail(const char* what, const char* path)
{
    fprintf(stderr, "%s: \"%s\"\n", what, path);
    ++failures;
}

/* The bytes of FOLDER/PATH, their count in *size; NULL where it cannot be read. */
static unsigned char* read_file(const char* folder, const char* path, unsigned long long* size)
{
    char name[8192];
    FILE* file;
    unsigned char* bytes;
    size_t read;
    snprintf(name, sizeof name, "%s/%s", folder, path);
    file = fopen(name, "rb");
    if (file == NULL || fseek(file, 0, SEEK_END) != 0) {
        return NULL;
    }
    *size = (unsigned long long)ftell(file);
    rewind(file);
    bytes = malloc((size_t)*size + 1);
    read = fread(bytes, 1, (size_t)*size, file);
    fclose(file);
    return read == *size ? bytes : NULL;
}

/* The resource of PATH holds the file's size and bytes; with NUL, a 0 after them. */
static void check_path(finder find, const char* folder, const char* path, int nul)
{
    const struct octavel_resource* resource = find(path);
    unsigned long long size = 0;
    unsigned char* bytes = read_file(folder, path, &size);
    if (resource == NULL || strcmp(resource->path, path) != 0) {
        fail("not found", path);
    } else if (bytes == NULL) {
        fail("not readable", path);
    } else if (resource->size != size || memcmp(resource->data, bytes, (size_t)size) != 0) {
        fail("other size or bytes", path);
    } else if (nul && (resource->data[size] != 0 || (uintptr_t)resource->data % 64 != 0)) {
        fail("no 0 after the bytes or not aligned", path);
    }
    free(bytes);
}

/* Sorted by path, strictly, and nothing found that is not there. */
static void check_table(const struct octavel_resource* resources, unsigned long long count,
                        finder find)
{
    unsigned long long index;
    for (index = 1; index < count; ++index) {
        if (strcmp(resources[index - 1].path, resources[index].path) >= 0) {
            fail("out of order", resources[index].path);
        }
    }
    if (find("absent") != NULL || find("") != NULL) {
        fail("found", "absent");
    }
    if (count > 0) {
        char longer[8192];
        snprintf(longer, sizeof longer, "%s~", resources[count - 1].path);
        if (find(longer) != NULL) {
            fail("found", longer);
        }
    }
}

int main(int argc, char** argv)
{
    char path[8192];
    unsigned long long listed = 0;
    FILE* manifest = argc == 3 ? fopen(argv[1], "r") : NULL;
    if (manifest == NULL) {
        fputs("usage: lookup_c MANIFEST ASSETS\n", stderr);
        return 2;
    }
    while (fgets(path, sizeof path, manifest) != NULL) {
        path[strcspn(path, "\n")] = 0;
        check_path(assets_find, argv[2], path, 0);
#ifdef WITH_CXX
        if (!found_from_cxx(path, assets_find(path))) {
            fail("found otherwise from C++", path);
        }
#endif
        ++listed;
    }
    fclose(manifest);
    if (listed != assets_count) {
        fail("another count of files", argv[1]);
    }
    check_table(assets_resources, assets_count, assets_find);

    check_path(extra_find, EXTRA, "nested/text.txt", 1);
    check_path(extra_find, EXTRA, "empty", 1);
    if (extra_count != 2) {
        fail("another count of files", EXTRA);
    }
    check_table(extra_resources, extra_count, extra_find);
    return failures == 0 ? 0 : 1;
}
