-- The map file: every table and column a map holds, in the order the program writes them, and
-- the default groups and levels that every new map starts with. The blank map template.tpl is
-- built from this script at build time.
--
-- Texts never hold NULL and compare without regard to case; Yes/No columns hold 1 or 0; keys are
-- 38-character GUID texts. Declared types name the field types the engine reports:
-- SMALLINT 16-bit, INTEGER 32-bit, FLOAT single precision, BOOLEAN Yes/No, VARCHAR(n) text,
-- TEXT long text, BLOB long binary, DECIMAL(18,4) four decimal places.

PRAGMA application_id = 1364017488; -- "QMAP"
PRAGMA user_version = 1;

CREATE TABLE "Settings" (
  "Author"     VARCHAR(255) NOT NULL DEFAULT '' COLLATE NOCASE,
  "CreateTime" VARCHAR(255) NOT NULL DEFAULT '' COLLATE NOCASE,
  "Modified"   VARCHAR(255) NOT NULL DEFAULT '' COLLATE NOCASE,
  "ModifyTime" VARCHAR(255) NOT NULL DEFAULT '' COLLATE NOCASE
);

CREATE TABLE "Slices" (
  "Index"      SMALLINT,
  "Text"       VARCHAR(255) NOT NULL DEFAULT '' COLLATE NOCASE,
  "BackColor"  INTEGER,
  "Picture"    VARCHAR(38) NOT NULL DEFAULT '' COLLATE NOCASE,
  "GridLines"  BOOLEAN NOT NULL DEFAULT 0,
  "Timeline"   SMALLINT,
  "IncMissing" BOOLEAN NOT NULL DEFAULT 0,
  "xZoom"      INTEGER,
  "yZoom"      INTEGER
);

CREATE TABLE "Nodes" (
  "Key"              VARCHAR(38) NOT NULL DEFAULT '' COLLATE NOCASE,
  "Top"              FLOAT,
  "Left"             FLOAT,
  "Height"           FLOAT,
  "Width"            FLOAT,
  "Shape"            INTEGER,
  "ShapeOrientation" SMALLINT,
  "DrawStyle"        INTEGER,
  "DrawWidth"        FLOAT,
  "xTextMargin"      INTEGER,
  "yTextMargin"      INTEGER,
  "TextPos"          INTEGER,
  "Shadow"           INTEGER,
  "PicturePos"       INTEGER,
  "Slice"            SMALLINT,
  "Description"      TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
  "Font"             VARCHAR(38) NOT NULL DEFAULT '' COLLATE NOCASE,
  "BorderColor"      INTEGER,
  "FillColor"        INTEGER,
  "ForeColor"        INTEGER,
  "Hidden"           BOOLEAN NOT NULL DEFAULT 0,
  "Selectable"       BOOLEAN NOT NULL DEFAULT 0,
  "Picture"          VARCHAR(38) NOT NULL DEFAULT '' COLLATE NOCASE,
  "Tag"              TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
  "Group"            TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
  "Level"            VARCHAR(255) NOT NULL DEFAULT '' COLLATE NOCASE,
  "Marked"           BOOLEAN NOT NULL DEFAULT 0,
  "AutoSize"         INTEGER,
  "Event"            TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
  "Transparent"      BOOLEAN NOT NULL DEFAULT 0,
  "zOrder"           INTEGER,
  "Alignment"        INTEGER
);

CREATE TABLE "Links" (
  "Key"             VARCHAR(38) NOT NULL DEFAULT '' COLLATE NOCASE,
  "KeySource"       VARCHAR(38) NOT NULL DEFAULT '' COLLATE NOCASE,
  "KeyDest"         VARCHAR(38) NOT NULL DEFAULT '' COLLATE NOCASE,
  "Style"           INTEGER,
  "ArrowSource"     INTEGER,
  "ArrowDest"       INTEGER,
  "ArrowMiddle"     INTEGER,
  "ArrowSizeSource" INTEGER,
  "ArrowSizeDest"   INTEGER,
  "ArrowSizeMiddle" INTEGER,
  "DrawStyle"       INTEGER,
  "DrawWidth"       FLOAT,
  "JumpStyle"       INTEGER,
  "Slice"           SMALLINT,
  "Text"            TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
  "Font"            VARCHAR(38) NOT NULL DEFAULT '' COLLATE NOCASE,
  "ForeColor"       INTEGER,
  "LineColor"       INTEGER,
  "Hidden"          BOOLEAN NOT NULL DEFAULT 0,
  "Selectable"      BOOLEAN NOT NULL DEFAULT 0,
  "Rigid"           BOOLEAN NOT NULL DEFAULT 0,
  "Oriented"        BOOLEAN NOT NULL DEFAULT 0,
  "Marked"          BOOLEAN NOT NULL DEFAULT 0,
  "Zorder"          INTEGER
);

CREATE TABLE "LinkPoints" (
  "Index" INTEGER,
  "Link"  VARCHAR(38) NOT NULL DEFAULT '' COLLATE NOCASE,
  "X"     FLOAT,
  "Y"     FLOAT
);

CREATE TABLE "Groups" (
  "Group"    VARCHAR(255) NOT NULL DEFAULT '' COLLATE NOCASE,
  "Selected" BOOLEAN NOT NULL DEFAULT 0
);

CREATE TABLE "Levels" (
  "Level"    VARCHAR(255) NOT NULL DEFAULT '' COLLATE NOCASE,
  "Selected" BOOLEAN NOT NULL DEFAULT 0,
  "Colour"   INTEGER
);

CREATE TABLE "Hyperlinks" (
  "NodeKey"  VARCHAR(38) NOT NULL DEFAULT '' COLLATE NOCASE,
  "Filename" TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
  "Slice"    SMALLINT,
  "Node"     VARCHAR(38) NOT NULL DEFAULT '' COLLATE NOCASE
);

CREATE TABLE "Attachments" (
  "Key"      VARCHAR(38) NOT NULL DEFAULT '' COLLATE NOCASE,
  "NodeKey"  VARCHAR(38) NOT NULL DEFAULT '' COLLATE NOCASE,
  "Filename" TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
  "Embed"    BOOLEAN NOT NULL DEFAULT 0,
  "Data"     BLOB
);

CREATE TABLE "Fonts" (
  "Key"       VARCHAR(38) NOT NULL DEFAULT '' COLLATE NOCASE,
  "Name"      VARCHAR(255) NOT NULL DEFAULT '' COLLATE NOCASE,
  "Size"      DECIMAL(18,4),
  "Bold"      BOOLEAN NOT NULL DEFAULT 0,
  "Italic"    BOOLEAN NOT NULL DEFAULT 0,
  "Underline" BOOLEAN NOT NULL DEFAULT 0,
  "Strike"    BOOLEAN NOT NULL DEFAULT 0
);

CREATE TABLE "Pictures" (
  "Key"     VARCHAR(38) NOT NULL DEFAULT '' COLLATE NOCASE,
  "Picture" BLOB
);

-- The look-ups that loading and saving make once per slice, node or link.
CREATE INDEX "NodesBySlice" ON "Nodes" ("Slice", "zOrder");
CREATE INDEX "LinksBySlice" ON "Links" ("Slice");
CREATE INDEX "LinkPointsByLink" ON "LinkPoints" ("Link", "Index");
CREATE INDEX "FontsByName" ON "Fonts" ("Name", "Size");
CREATE INDEX "PicturesByKey" ON "Pictures" ("Key");

-- Default groups and levels of new maps; the first of each is the one new nodes take.
-- Level colours are node fill colours, as 0x00BBGGRR values.
INSERT INTO "Groups" ("Group", "Selected") VALUES ('General', 1);
INSERT INTO "Groups" ("Group", "Selected") VALUES ('Ideas', 0);
INSERT INTO "Groups" ("Group", "Selected") VALUES ('Tasks', 0);
INSERT INTO "Groups" ("Group", "Selected") VALUES ('References', 0);

INSERT INTO "Levels" ("Level", "Selected", "Colour") VALUES ('Normal', 1, 16777215);    -- white
INSERT INTO "Levels" ("Level", "Selected", "Colour") VALUES ('Important', 0, 11791615); -- amber 255,236,179
INSERT INTO "Levels" ("Level", "Selected", "Colour") VALUES ('Urgent', 0, 13092863);    -- rose 255,199,199
INSERT INTO "Levels" ("Level", "Selected", "Colour") VALUES ('Done', 0, 13429708);      -- green 204,235,204
INSERT INTO "Levels" ("Level", "Selected", "Colour") VALUES ('Later', 0, 15918814);     -- blue-grey 222,230,242
