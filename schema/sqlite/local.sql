-- Quenlor local (per workstation) database, SQLite.
-- Scratch lines and print buffers only. Text compares without regard to letter case,
-- dates are declared TIMESTAMP and hold the text yyyy-MM-dd HH:mm:ss, booleans are declared BOOLEAN (0 or 1).
-- A text column that takes what the operator types or imports declares its length as VARCHAR(n),
-- from the program's table of field lengths; SQLite keeps the declaration but does not enforce it.

-- Scratch lines of the logistics bill being edited or printed on this workstation.
CREATE TABLE dd_rkmxbls (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    ddbh TEXT COLLATE NOCASE DEFAULT '',
    khbh VARCHAR(15) COLLATE NOCASE DEFAULT '',
    khmc VARCHAR(10) COLLATE NOCASE DEFAULT '',
    khdz VARCHAR(40) COLLATE NOCASE DEFAULT '',
    khpyzjh VARCHAR(10) COLLATE NOCASE DEFAULT '',
    lxr VARCHAR(15) COLLATE NOCASE DEFAULT '',
    lxdh VARCHAR(20) COLLATE NOCASE DEFAULT '',
    ywy VARCHAR(15) COLLATE NOCASE DEFAULT '',
    spbh VARCHAR(20) COLLATE NOCASE DEFAULT '',
    spmc VARCHAR(15) COLLATE NOCASE DEFAULT '',
    xhgg VARCHAR(20) COLLATE NOCASE DEFAULT '',
    sppyzjh VARCHAR(20) COLLATE NOCASE DEFAULT '',
    dw VARCHAR(10) COLLATE NOCASE DEFAULT '',
    sl REAL DEFAULT 0,
    zl REAL DEFAULT 0,
    xfje REAL DEFAULT 0,
    tfje REAL DEFAULT 0,
    hfje REAL DEFAULT 0,
    sgdh VARCHAR(20) COLLATE NOCASE DEFAULT '',
    fhr VARCHAR(15) COLLATE NOCASE DEFAULT '',
    fhrdh VARCHAR(20) COLLATE NOCASE DEFAULT '',
    shr VARCHAR(15) COLLATE NOCASE DEFAULT '',
    shrdh VARCHAR(20) COLLATE NOCASE DEFAULT '',
    zzmc VARCHAR(15) COLLATE NOCASE DEFAULT '',
    dzmc VARCHAR(15) COLLATE NOCASE DEFAULT '',
    dsje REAL DEFAULT 0,
    hjje REAL DEFAULT 0,
    yfje REAL DEFAULT 0,
    czy VARCHAR(10) COLLATE NOCASE DEFAULT '',
    drq TIMESTAMP,
    bzsm VARCHAR(235) COLLATE NOCASE DEFAULT '',
    sfdyld TEXT COLLATE NOCASE DEFAULT '否',
    sfxz BOOLEAN DEFAULT 0,
    zdjh TEXT COLLATE NOCASE DEFAULT '',
    htbh VARCHAR(20) COLLATE NOCASE DEFAULT '',
    cgdh VARCHAR(20) COLLATE NOCASE DEFAULT '',
    ckmc TEXT COLLATE NOCASE DEFAULT ''
);

-- Logistics print headers, one per print group, totals kept in their printed text form.
CREATE TABLE tb_khb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    ddbh TEXT COLLATE NOCASE DEFAULT '',
    khbh TEXT COLLATE NOCASE DEFAULT '',
    khmc TEXT COLLATE NOCASE DEFAULT '',
    lxdh TEXT COLLATE NOCASE DEFAULT '',
    ddsl TEXT COLLATE NOCASE DEFAULT '',
    drq TIMESTAMP,
    czy TEXT COLLATE NOCASE DEFAULT '',
    bzsm TEXT COLLATE NOCASE DEFAULT '',
    zdjh TEXT COLLATE NOCASE DEFAULT '',
    dsje TEXT COLLATE NOCASE DEFAULT '',
    yfje TEXT COLLATE NOCASE DEFAULT '',
    dzmc TEXT COLLATE NOCASE DEFAULT '',
    hjje TEXT COLLATE NOCASE DEFAULT '',
    jedx TEXT COLLATE NOCASE DEFAULT '',
    fhr TEXT COLLATE NOCASE DEFAULT '',
    fhrdh TEXT COLLATE NOCASE DEFAULT '',
    shr TEXT COLLATE NOCASE DEFAULT '',
    shrdh TEXT COLLATE NOCASE DEFAULT '',
    khdz TEXT COLLATE NOCASE DEFAULT ''
);

-- Logistics print lines, linked to their header by the print group key.
CREATE TABLE tb_mxb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    ddbh TEXT COLLATE NOCASE DEFAULT '',
    khbh TEXT COLLATE NOCASE DEFAULT '',
    khmc TEXT COLLATE NOCASE DEFAULT '',
    lxdh TEXT COLLATE NOCASE DEFAULT '',
    spbh TEXT COLLATE NOCASE DEFAULT '',
    spmc TEXT COLLATE NOCASE DEFAULT '',
    ddsl TEXT COLLATE NOCASE DEFAULT '',
    czy TEXT COLLATE NOCASE DEFAULT '',
    drq TIMESTAMP,
    bzsm TEXT COLLATE NOCASE DEFAULT '',
    fhr TEXT COLLATE NOCASE DEFAULT '',
    fhrdh TEXT COLLATE NOCASE DEFAULT '',
    shr TEXT COLLATE NOCASE DEFAULT '',
    shrdh TEXT COLLATE NOCASE DEFAULT '',
    xfje REAL DEFAULT 0,
    tfje REAL DEFAULT 0,
    hfje REAL DEFAULT 0,
    zzmc TEXT COLLATE NOCASE DEFAULT '',
    dsje REAL DEFAULT 0,
    hjje REAL DEFAULT 0,
    dzmc TEXT COLLATE NOCASE DEFAULT '',
    zl REAL DEFAULT 0,
    yfje REAL DEFAULT 0,
    zdjh TEXT COLLATE NOCASE DEFAULT '',
    ixh INTEGER DEFAULT 0
);

-- Waybill print row, refilled from the editor before each print.
CREATE TABLE x_tyddy (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    djh TEXT COLLATE NOCASE DEFAULT '',
    drq TIMESTAMP,
    toaddr TEXT COLLATE NOCASE DEFAULT '',
    shdw TEXT COLLATE NOCASE DEFAULT '',
    shlxdh TEXT COLLATE NOCASE DEFAULT '',
    fhdw TEXT COLLATE NOCASE DEFAULT '',
    fhlxdh TEXT COLLATE NOCASE DEFAULT '',
    hwbh TEXT COLLATE NOCASE DEFAULT '',
    hwmc TEXT COLLATE NOCASE DEFAULT '',
    bzfs TEXT COLLATE NOCASE DEFAULT '',
    js REAL DEFAULT 0,
    zl REAL DEFAULT 0,
    tj REAL DEFAULT 0,
    yfje REAL DEFAULT 0,
    yfcdf TEXT COLLATE NOCASE DEFAULT '',
    bzsm TEXT COLLATE NOCASE DEFAULT '',
    gsmc VARCHAR(30) COLLATE NOCASE DEFAULT '',
    gsdh VARCHAR(20) COLLATE NOCASE DEFAULT '',
    gsdz VARCHAR(40) COLLATE NOCASE DEFAULT '',
    sfsh1 TEXT COLLATE NOCASE DEFAULT '',
    sfsh2 TEXT COLLATE NOCASE DEFAULT '',
    ysfs1 TEXT COLLATE NOCASE DEFAULT '',
    ysfs2 TEXT COLLATE NOCASE DEFAULT '',
    ysfs3 TEXT COLLATE NOCASE DEFAULT '',
    jsfs1 TEXT COLLATE NOCASE DEFAULT '',
    jsfs2 TEXT COLLATE NOCASE DEFAULT '',
    jsfs3 TEXT COLLATE NOCASE DEFAULT '',
    jsfs4 TEXT COLLATE NOCASE DEFAULT '',
    jedx TEXT COLLATE NOCASE DEFAULT '',
    shaddr TEXT COLLATE NOCASE DEFAULT '',
    fhaddr TEXT COLLATE NOCASE DEFAULT '',
    cphm TEXT COLLATE NOCASE DEFAULT '',
    jsyxm TEXT COLLATE NOCASE DEFAULT '',
    jsydh TEXT COLLATE NOCASE DEFAULT '',
    smjg TEXT COLLATE NOCASE DEFAULT '',
    bxjg TEXT COLLATE NOCASE DEFAULT '',
    shjg TEXT COLLATE NOCASE DEFAULT '',
    qtjg TEXT COLLATE NOCASE DEFAULT '',
    yfje1 REAL DEFAULT 0,
    yfje2 REAL DEFAULT 0,
    jjfs TEXT COLLATE NOCASE DEFAULT '',
    dshk REAL DEFAULT 0,
    czy TEXT COLLATE NOCASE DEFAULT '',
    sfaddr TEXT COLLATE NOCASE DEFAULT '',
    hwbh2 TEXT COLLATE NOCASE DEFAULT '',
    hwmc2 TEXT COLLATE NOCASE DEFAULT '',
    bzfs2 TEXT COLLATE NOCASE DEFAULT '',
    js2 REAL DEFAULT 0,
    zl2 REAL DEFAULT 0,
    cx2 TEXT COLLATE NOCASE DEFAULT '',
    cx TEXT COLLATE NOCASE DEFAULT ''
);

-- Scratch rows of the dispatch note being edited on this workstation.
CREATE TABLE x_fhmxbls (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    djh TEXT COLLATE NOCASE DEFAULT '',
    drq TIMESTAMP,
    hwbh VARCHAR(20) COLLATE NOCASE DEFAULT '',
    hwmc VARCHAR(15) COLLATE NOCASE DEFAULT '',
    js REAL DEFAULT 0,
    zl REAL DEFAULT 0,
    tj REAL DEFAULT 0,
    yfje REAL DEFAULT 0,
    bzsm VARCHAR(60) COLLATE NOCASE DEFAULT '',
    sfxhd VARCHAR(10) COLLATE NOCASE DEFAULT '',
    yfcdf VARCHAR(10) COLLATE NOCASE DEFAULT '',
    tydjh TEXT COLLATE NOCASE DEFAULT '',
    zdjh TEXT COLLATE NOCASE DEFAULT '',
    shf VARCHAR(10) COLLATE NOCASE DEFAULT ''
);

-- Waybills the dispatch-note editor picked or dropped on this workstation whose goods status
-- may still have to go back to stock: written before the server is marked, cleared once the
-- server agrees, and settled again when the editor starts after a crash. holder: the editor
-- whose pick it was; only a waybill still held by it (or by no editor) goes back.
CREATE TABLE dispatch_journal (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    djh TEXT COLLATE NOCASE DEFAULT '',
    tydjh TEXT COLLATE NOCASE DEFAULT '',
    fhdh TEXT COLLATE NOCASE DEFAULT '',
    holder TEXT COLLATE NOCASE DEFAULT ''
);

-- The holder token of the last dispatch-note editor started on this workstation (one row): the
-- next editor settles the scratch rows that editor left, after a crash too, as its picks.
CREATE TABLE dispatch_holder (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    holder TEXT COLLATE NOCASE DEFAULT ''
);

-- Dispatch-note print headers, one per page group.
CREATE TABLE x_fhhzbdy (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    djh TEXT COLLATE NOCASE DEFAULT '',
    drq TIMESTAMP,
    toaddr TEXT COLLATE NOCASE DEFAULT '',
    cphm TEXT COLLATE NOCASE DEFAULT '',
    lxdh TEXT COLLATE NOCASE DEFAULT '',
    czxm TEXT COLLATE NOCASE DEFAULT '',
    zxje REAL DEFAULT 0,
    thje REAL DEFAULT 0,
    glje REAL DEFAULT 0,
    qtje REAL DEFAULT 0,
    kzhjje REAL DEFAULT 0,
    bzsm TEXT COLLATE NOCASE DEFAULT '',
    gsmc VARCHAR(30) COLLATE NOCASE DEFAULT '',
    gsdh VARCHAR(20) COLLATE NOCASE DEFAULT '',
    gsdz VARCHAR(40) COLLATE NOCASE DEFAULT '',
    zdjh TEXT COLLATE NOCASE DEFAULT ''
);

-- Dispatch-note print rows, linked to their header by the page group key.
CREATE TABLE x_fhmxbdy (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    djh TEXT COLLATE NOCASE DEFAULT '',
    drq TIMESTAMP,
    hwbh TEXT COLLATE NOCASE DEFAULT '',
    hwmc TEXT COLLATE NOCASE DEFAULT '',
    js REAL DEFAULT 0,
    zl REAL DEFAULT 0,
    tj REAL DEFAULT 0,
    yfje REAL DEFAULT 0,
    bzsm TEXT COLLATE NOCASE DEFAULT '',
    sfxhd TEXT COLLATE NOCASE DEFAULT '',
    yfcdf TEXT COLLATE NOCASE DEFAULT '',
    zdjh TEXT COLLATE NOCASE DEFAULT '',
    shdw TEXT COLLATE NOCASE DEFAULT '',
    shlxdh TEXT COLLATE NOCASE DEFAULT ''
);

-- Reserved print buffer read by a spare report dataset of the data module.
CREATE TABLE w_pcbdy (
    iid INTEGER PRIMARY KEY AUTOINCREMENT
);
