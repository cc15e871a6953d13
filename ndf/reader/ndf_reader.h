/*
** ndf_reader.h -- the NDF reader: a neutral data file into models of the
** model store (the input direction of zvndf).
**
** ndf_ReadNeutralFile reads the file once from top to bottom.  A
** ZVFILENAME record files the model before it and opens the one it names
** (when the translation list names it), after a pre-scan that starts the
** model's details in the order of their DETAIL records; VIEW and DETAIL
** records select the subpart that receives elements; every other record
** goes by its keyword to its reader, which makes its elements through the
** model store; END ends the last model, which is filed at the end of the
** file (or when another model follows).  After each record its elements
** are hidden or put into their layer's set ("LAYER_nnn").
**
** Decisions taken here:
**  - Nothing is filed half: a record that cannot be read (a record line
**    where a continuation line belongs, so a count the lines do not hold;
**    a value missing, not a number or beyond single precision; a line over
**    199 characters; a text whose escapes are cut short; an exploded group
**    cut off by the next model; end of file inside a model) is a format
**    error naming the NDF file and line (050010, or 020008 and 050011);
**    that model is not filed (020068) and the store keeps what it had;
**    reading goes on at the next ZVFILENAME and the run exits 1.  Earlier
**    models stay filed.  An element the store refuses is reported (500040)
**    and its model is filed; a model the store finds full (500000) is
**    filed with what it holds, the rest of its records passed over, and
**    the run exits 1.
**  - An existing model with overwrite on is built as an empty model under
**    its stored name (open mode 4, which holds the name's lock) and filed
**    over the stored one only when complete, so a lost model never leaves
**    the store without its old one, and a killed run leaves only a lock
**    that the next run taking the name, or using the folder, removes.
**  - The file's structure is checked as it is read.  Lines after END are
**    blank or begin another model (ZVFILENAME, FILENAME, "*" and system
**    lines); any other record there is a format error that loses the
**    model END closed (a stray END inside a model).  A continuation line
**    where a record should begin, after a record read whole, is a format
**    error too (a VIEW line missing before its values); after a record
**    that was skipped, failed or is unknown its lines are passed over.  A
**    model whose element records (ATTRIBUTE aside) made no element at all
**    is not filed (050018), so an empty model never replaces a stored one;
**    a model with no element record is filed empty, but one with no
**    record at all, not even its UNIT, is not filed over a stored model
**    (050023): its ZVFILENAME line stands alone.  A FILENAME line that no
**    ZVFILENAME follows begins a nameless model: when the file's head
**    names a model still to come by the FILENAME's name, the open model
**    is filed as it stands, else the line is a stray one and the open
**    model is lost; the nameless one's records are passed over with a
**    format error.  The members of a library symbol, passed over up to
**    their ENDEXP, never run past a view's, detail's or model's bounds
**    (a format error) nor into a DIMENSION (050021).  A dimension's
**    members that end other than at their ENDEXP are said (050022): an
**    element after them would have become a part.
**  - A line that has no place where it stands loses the model it stands
**    in (050010 with file and line): ZELVAR or CATIA after the file's
**    first line (blank lines aside), *NDFVER or *DWGNAM after the first
**    model began, a ZVFILENAME or FILENAME inside an open DETAIL or VIEW,
**    a second FILENAME in a model's head (the model its ZVFILENAME opens
**    is lost; a FILENAME that names another model of the head still to
**    come begins that model instead), a DETAIL or VIEW number given twice
**    in one model (the two would merge into one subpart), a second UNIT
**    or a UNIT after the model's first element record (the unit would
**    scale what came before), an ATTRIBUTE that follows no element record
**    or a member of an exploded group, and a header line or ATTRIBUTE
**    among the lines of a group passed over.  An ATTRIBUTE that follows
**    an element record that made no element is reported (500040) as
**    before, and the model filed.
**  - When the file's head holds *DWGNAM lines, every ZVFILENAME must be
**    named by one, as often as the file opens that model (a head without
**    any names none, and is not checked): one the head does not name
**    is a format error, and the model open before it is lost too (where
**    a model may begin, a stray ZVFILENAME cannot be told from a model
**    that ended early).  Its records are passed over.
**  - What a damaged group could otherwise file in silence is said: a
**    symbol's members in the file that are not as many records as its
**    library members make (050024; the library's are filed), an attribute
**    number given twice to one element (050025), a dimension's members
**    that hold none of its text (050026).
**  - Element records outside every view and detail are filed at the model
**    level and said once a stretch (050017); a view or detail that
**    another, the next model or END ends keeps its elements, and the loss
**    of its end line's name is said (050020).
**  - A listed model the file holds more than once is filed at each copy
**    that reads well; after the file 050019 says which copy the store
**    holds.
**  - Every row of the translation list is filed or told.  Rows that name
**    one model for other drives, groups or users are models of the store
**    of their own: the model is read once, into the first of them the
**    store opens it for, and filed there and as a copy under each other
**    row's drive, group and user; a row that cannot take it is told by
**    them (its messages name the model with its row when the list names
**    it more than once) and the others are filed.  A row whose model no
**    ZVFILENAME record of the file names -- missing, cut off by the end of
**    the file, on a line that cannot be read, or spelt otherwise -- is
**    reported by name after the file (050016).  Either fails the run.
**  - Every message about a record is followed by 050011 with the NDF file
**    and the line the record began on (a format error names the line at
**    fault itself).  An unknown keyword is skipped and reported once
**    (050012).
**  - Buffers follow what the file holds, not what it declares: the list of
**    the elements a record made grows as needed (a LIN_SPLINE or MULTILINE
**    of any length makes all its pieces); point, arrow and polygon lists
**    grow line by line.  An element larger than the store's
**    ZV_MAX_ELEMENT_WORDS words is reported (050013) and skipped, its lines
**    consumed.  A text never reads past its line: a declared length beyond
**    it is cut (050014); the trailing blanks the line end took are put back.
**  - A DETAIL that cannot be selected is reported (050015) and its records
**    skipped to its ENDDET; a VIEW that cannot be made (507010 for a number
**    below 0 or past the store's ZV_MAX_VIEWS views, 507020) to its
**    ENDVIEW.  The element records skipped count as the model's, so a
**    model none of whose records made an element is not filed (050018);
**    one filed without the skipped records fails the run.
**  - HATCH is a keyword of the AREAFILL record; its pattern name is words
**    13-14 and is compared on 6 characters ("HATCH ").
**  - The file's view n is the store's view n + 1: view 0 is the principal
**    view "PV", made with the lowest free number (1 in a new model), so it
**    never takes the place of the file's view 1.
**  - The clip frame comes from the VIEW block's reserved line or, when that
**    holds zeros (as the NDF writer leaves it), from the line after
**    ENDVIEW, made in the view before the whole model is selected again.
**  - ENDDET reference points other than 0 0 and 0 1 become the detail's
**    points of item types 110 and 120.  A DITTO's angle is relative to the
**    referenced detail's direction, taken from that detail's ENDDET line
**    by the pre-scan (pi/2 when it has none), so a ditto may reference a
**    later detail.
**  - A TEXT's fourth integer, its vertical alignment, above 4 is said
**    (050029) and filed as 0, what the writer writes of such a value.
**  - A TEXT's last two integers are its parameter words p+12 and p+13,
**    which the store keeps as given and the writer writes back: they are
**    filed (a NOTE's text lends the note no words; the writer writes 1
**    and 1 for every note).
**  - SYMBOL angles go to ZV_sym in radians, TEXT angles (radians in the
**    file) to ZV_chgtp1 in degrees; a NOTE's text angle is taken as the
**    writer writes it, as stored, without its view's angle.
**  - A NOTE with text keeps the text where its TEXT line puts it; the
**    arrow's second point is the leader's end on its side and its third
**    point the leader's other end.  Plain arrows of a NOTE pass their end
**    point again as the third point and no text (sizes 0 would draw a
**    leader to the origin).
**  - An offset spline's base is the spline the record before made when it
**    has the same points (the writer writes a base before its offset
**    splines), else a hidden spline of its own.  A spline point's fifth
**    value is kept as the file gives it (100.0 when it is missing).
**  - An ARC and an ELLIPSE are filed as the record the writer makes of
**    them reads back, so the next trip files them again word for word:
**    they keep the end points their record gives when these lie on the
**    curve within the seven digits written (the store would recompute
**    them from the angles, which a point rounded to seven digits moves by
**    more than its last digit, and the next trip would read other angles
**    from them); an end off the curve is put on it, rounded to the
**    file's digits, and the element read again from it; an arc the writer
**    takes for a full turn (its ends one point in the file's digits) is
**    filed as the CIRCLE it goes out as, its radius rounded as that
**    record gives it; an ellipse's rotation is read again as it will be
**    written, and an ellipse whose first axis is the shorter as the
**    writer writes it (the longer first, turned a quarter).  Their words
**    are set as the creators lay them out and added once.
**  - An angle the file gives as values it draws is settled within their
**    digits by one rule (ndf__SettledAngle): the word filed is one whose
**    values, as the writer makes them of it, read back as the values
**    read, the one nearest their plain reading; for values no word
**    writes, one that writes what the plain reading's word writes.  So a
**    DITTO's second point, a linear dimension's direction and a radius or
**    diameter dimension's two points about the centre, a SYMBOL's, a
**    RIVET's and an AXSD's cosine and sine, and a TRIANGLE's second
**    vertex and a SARROW's end (with the length they give); a TEXT's
**    rotation and an angular dimension's legs, given as numbers, as the
**    digits the stored word writes.
**  - The hidden marks of a view's or detail's name and of a clip frame
**    are made with colour 0 and a continuous solid line, not with the
**    settings of the record before them, which another trip may change.
**  - A SARROW passes the distance between its points as its length.
**  - A line type without a conversion-table entry in its thickness column
**    or column 0 gets the continuous line type (index 0).
**  - Dimensions follow the store's one layout (docs/model-store.md), k =
**    word 2 = 20: W[k] the text-in-element flag (header field 4), W[k+2]
**    header field 5; linear W[k+3] t4 (the file's sign), W[k+4..k+7] the
**    points, W[k+8] t3, W[k+9] the angle; angular W[k+4] t4, W[k+5..k+8],
**    W[k+9], W[k+10] the leg angles, W[k+11] t3; radial W[k+5..k+7] centre
**    and radius, W[k+8] t4, W[k+9] t3, W[k+10] the angle.  A stored text
**    with a prefix or suffix keeps its parts apart with 0xFF bytes.  A
**    parallel dimension's first point is set off only when its points
**    coincide.
**  - A model's text is the FILENAME text after the model name (its field
**    is right-aligned, so leading blanks are dropped); a FILENAME text
**    describes only the model whose ZVFILENAME follows it.  A ZVFILENAME
**    that no FILENAME comes before is filed with an empty text, said with
**    its line (050027).
**  - A symbol drive that cannot be selected is reported (020056) and the
**    default drive used, as the message says; the model is read.
*/
#ifndef ZV_NDF_READER_NDF_READER_H
#define ZV_NDF_READER_NDF_READER_H

/* Reads the open NDF file (ndf_Ndf) with the open translation list
** (ndf_Run.list) and files its models; reports its own failures and calls
** ndf_NoteFailure for a model it skips or cannot file. */
void ndf_ReadNeutralFile(void);

#endif
