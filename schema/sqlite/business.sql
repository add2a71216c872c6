-- Quenlor business (shared) database, SQLite.
-- Text compares without regard to letter case. Dates are declared TIMESTAMP (so readers know them) and
-- hold the text yyyy-MM-dd HH:mm:ss, booleans are declared BOOLEAN and hold 0 or 1.
-- Rows are identified by iid, which the database assigns.
-- A text column that takes what the operator types or imports declares its length as VARCHAR(n),
-- from the program's table of field lengths; SQLite keeps the declaration but does not enforce it.
-- A document's header (dd_ckhzb, x_tyb, x_fhhzb) carries row_version, one up at each save,
-- and who saved it last and when: an editor's save replaces the document only while it still
-- holds the version the editor opened.

-- Dispatch stations of the business, the row 所有 stands for every station.
CREATE TABLE x_bzfsb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    bzfs VARCHAR(15) COLLATE NOCASE DEFAULT ''
);

-- Departure, arrival and transfer stations by kind, with their pinyin quick code.
CREATE TABLE w_jsaddrb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    jsaddr VARCHAR(15) COLLATE NOCASE DEFAULT '',
    pyzjh VARCHAR(15) COLLATE NOCASE DEFAULT '',
    bz VARCHAR(10) COLLATE NOCASE DEFAULT ''
);

-- Vehicles with their driver, the telephone that travels with them and a remark.
CREATE TABLE w_clxxb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    cphm VARCHAR(10) COLLATE NOCASE DEFAULT '',
    czxm VARCHAR(15) COLLATE NOCASE DEFAULT '',
    lxdh VARCHAR(20) COLLATE NOCASE DEFAULT '',
    bzsm VARCHAR(60) COLLATE NOCASE DEFAULT '',
    cllx VARCHAR(10) COLLATE NOCASE DEFAULT ''
);

-- Consignor and consignee units, one row per kind and name.
CREATE TABLE x_dwmcb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    bz VARCHAR(10) COLLATE NOCASE DEFAULT '',
    dwmc VARCHAR(15) COLLATE NOCASE DEFAULT '',
    lxdh VARCHAR(20) COLLATE NOCASE DEFAULT '',
    addr VARCHAR(40) COLLATE NOCASE DEFAULT '',
    bzsm VARCHAR(60) COLLATE NOCASE DEFAULT ''
);

-- Goods names with their goods number or size and model.
CREATE TABLE x_hwmcb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    hwmc VARCHAR(15) COLLATE NOCASE DEFAULT '',
    xhgg VARCHAR(20) COLLATE NOCASE DEFAULT '',
    pyzjh VARCHAR(15) COLLATE NOCASE DEFAULT ''
);

-- Settlement and payment methods offered by the waybill editor.
CREATE TABLE x_jsfsb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    jsfs VARCHAR(10) COLLATE NOCASE DEFAULT ''
);

-- Handover methods offered by the waybill editor.
CREATE TABLE x_jjfsb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    jjfs VARCHAR(10) COLLATE NOCASE DEFAULT ''
);

-- Vehicle types offered by the waybill editor.
CREATE TABLE x_cxmcb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    cxmc VARCHAR(10) COLLATE NOCASE DEFAULT ''
);

-- Employees with quick code, contact and remark.
CREATE TABLE jf_ygb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    ygxm VARCHAR(15) COLLATE NOCASE DEFAULT '',
    pyzjh VARCHAR(15) COLLATE NOCASE DEFAULT '',
    lxdh VARCHAR(20) COLLATE NOCASE DEFAULT '',
    bzsm VARCHAR(60) COLLATE NOCASE DEFAULT ''
);

-- Operators: code, name, salted password hash, id used in document numbers, station.
CREATE TABLE userk (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    dm VARCHAR(7) COLLATE NOCASE DEFAULT '',
    loginuser VARCHAR(10) COLLATE NOCASE DEFAULT '',
    pd TEXT COLLATE NOCASE DEFAULT '',
    grant1 TEXT COLLATE NOCASE DEFAULT '',
    userid VARCHAR(2) COLLATE NOCASE DEFAULT '',
    yfjejx REAL DEFAULT 0,
    ckmc VARCHAR(100) COLLATE NOCASE DEFAULT ''
);

-- Grants: operator code and the component name of a granted menu item.
CREATE TABLE yhqxb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    loginuser TEXT COLLATE NOCASE DEFAULT '',
    funcename TEXT COLLATE NOCASE DEFAULT '',
    funccname TEXT COLLATE NOCASE DEFAULT ''
);

-- Catalogue of the main menu top-level functions.
CREATE TABLE fcd (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    ownerename TEXT COLLATE NOCASE DEFAULT '',
    ownercname TEXT COLLATE NOCASE DEFAULT ''
);

-- Catalogue of the main menu sub-functions, by owning top-level function.
CREATE TABLE scd (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    ownerename TEXT COLLATE NOCASE DEFAULT '',
    funcename TEXT COLLATE NOCASE DEFAULT '',
    funccname TEXT COLLATE NOCASE DEFAULT ''
);

-- Login log: operator, login and logout texts and the date.
CREATE TABLE yhczrz (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    yhmc TEXT COLLATE NOCASE DEFAULT '',
    sbsj TEXT COLLATE NOCASE DEFAULT '',
    xbsj TEXT COLLATE NOCASE DEFAULT '',
    drq TIMESTAMP
);

-- Logistics-bill headers, one row per stored bill number.
CREATE TABLE dd_ckhzb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    ddbh TEXT COLLATE NOCASE DEFAULT '',
    khbh VARCHAR(15) COLLATE NOCASE DEFAULT '',
    khmc VARCHAR(10) COLLATE NOCASE DEFAULT '',
    khdz VARCHAR(40) COLLATE NOCASE DEFAULT '',
    pyzjh VARCHAR(10) COLLATE NOCASE DEFAULT '',
    lxdh VARCHAR(20) COLLATE NOCASE DEFAULT '',
    sl REAL DEFAULT 0,
    zl REAL DEFAULT 0,
    dsje REAL DEFAULT 0,
    yfje REAL DEFAULT 0,
    hjje REAL,
    drq TIMESTAMP,
    czy VARCHAR(10) COLLATE NOCASE DEFAULT '',
    bzsm VARCHAR(235) COLLATE NOCASE DEFAULT '',
    sfxz BOOLEAN DEFAULT 0,
    sgdh VARCHAR(20) COLLATE NOCASE DEFAULT '',
    zdmc VARCHAR(100) COLLATE NOCASE DEFAULT '',
    row_version INTEGER DEFAULT 0,
    saved_by TEXT COLLATE NOCASE DEFAULT '',
    saved_at TIMESTAMP
);

-- Logistics-bill consignment lines of all stored bills.
CREATE TABLE dd_ckmxb (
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
    zdmc VARCHAR(100) COLLATE NOCASE DEFAULT '',
    sfxz BOOLEAN DEFAULT 0,
    zdjh TEXT COLLATE NOCASE DEFAULT ''
);

-- Waybills, one row per waybill number, with goods status and money received and owed.
-- dispatch_holder: the dispatch-note editor whose pick holds the waybill until its note is
-- stored ('' once stored or back in stock).
CREATE TABLE x_tyb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    djh TEXT COLLATE NOCASE DEFAULT '',
    drq TIMESTAMP,
    toaddr VARCHAR(15) COLLATE NOCASE DEFAULT '',
    sfsh TEXT COLLATE NOCASE DEFAULT '',
    shdw VARCHAR(15) COLLATE NOCASE DEFAULT '',
    shlxdh VARCHAR(20) COLLATE NOCASE DEFAULT '',
    fhdw VARCHAR(15) COLLATE NOCASE DEFAULT '',
    fhlxdh VARCHAR(20) COLLATE NOCASE DEFAULT '',
    ysfs TEXT COLLATE NOCASE DEFAULT '',
    jsfs VARCHAR(10) COLLATE NOCASE DEFAULT '',
    hwbh VARCHAR(20) COLLATE NOCASE DEFAULT '',
    hwmc VARCHAR(15) COLLATE NOCASE DEFAULT '',
    bzfs VARCHAR(15) COLLATE NOCASE DEFAULT '',
    js REAL DEFAULT 0,
    zl REAL DEFAULT 0,
    tj REAL DEFAULT 0,
    yfje REAL DEFAULT 0,
    yfcdf VARCHAR(10) COLLATE NOCASE DEFAULT '',
    sfxhd VARCHAR(10) COLLATE NOCASE DEFAULT '',
    bzsm VARCHAR(60) COLLATE NOCASE DEFAULT '',
    fhdh TEXT COLLATE NOCASE DEFAULT '',
    hwzt TEXT COLLATE NOCASE DEFAULT '',
    yfkje REAL DEFAULT 0,
    wfkje REAL DEFAULT 0,
    shaddr VARCHAR(40) COLLATE NOCASE DEFAULT '',
    fhaddr VARCHAR(40) COLLATE NOCASE DEFAULT '',
    cphm VARCHAR(10) COLLATE NOCASE DEFAULT '',
    jsyxm VARCHAR(15) COLLATE NOCASE DEFAULT '',
    jsydh VARCHAR(20) COLLATE NOCASE DEFAULT '',
    smjg TEXT COLLATE NOCASE DEFAULT '',
    bxjg TEXT COLLATE NOCASE DEFAULT '',
    shjg TEXT COLLATE NOCASE DEFAULT '',
    qtjg TEXT COLLATE NOCASE DEFAULT '',
    yfje1 REAL DEFAULT 0,
    yfje2 REAL DEFAULT 0,
    jjfs VARCHAR(10) COLLATE NOCASE DEFAULT '',
    dshk REAL DEFAULT 0,
    czy VARCHAR(10) COLLATE NOCASE DEFAULT '',
    sfaddr VARCHAR(15) COLLATE NOCASE DEFAULT '',
    hwbh2 VARCHAR(20) COLLATE NOCASE DEFAULT '',
    hwmc2 VARCHAR(15) COLLATE NOCASE DEFAULT '',
    bzfs2 VARCHAR(15) COLLATE NOCASE DEFAULT '',
    js2 REAL DEFAULT 0,
    zl2 REAL DEFAULT 0,
    cx2 VARCHAR(10) COLLATE NOCASE DEFAULT '',
    cx VARCHAR(10) COLLATE NOCASE DEFAULT '',
    sgdjh VARCHAR(20) COLLATE NOCASE DEFAULT '',
    dispatch_holder TEXT COLLATE NOCASE DEFAULT '',
    row_version INTEGER DEFAULT 0,
    saved_by TEXT COLLATE NOCASE DEFAULT '',
    saved_at TIMESTAMP
);

-- Loading-and-dispatch note headers with the costs of the trip.
CREATE TABLE x_fhhzb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    djh TEXT COLLATE NOCASE DEFAULT '',
    drq TIMESTAMP,
    toaddr VARCHAR(15) COLLATE NOCASE DEFAULT '',
    cphm VARCHAR(10) COLLATE NOCASE DEFAULT '',
    czxm VARCHAR(15) COLLATE NOCASE DEFAULT '',
    lxdh VARCHAR(20) COLLATE NOCASE DEFAULT '',
    zxje REAL DEFAULT 0,
    thje REAL DEFAULT 0,
    glje REAL DEFAULT 0,
    qtje REAL DEFAULT 0,
    kzhjje REAL DEFAULT 0,
    bzsm VARCHAR(60) COLLATE NOCASE DEFAULT '',
    row_version INTEGER DEFAULT 0,
    saved_by TEXT COLLATE NOCASE DEFAULT '',
    saved_at TIMESTAMP
);

-- Loading-and-dispatch note rows, one per loaded waybill, with the receipt-return tick and flag.
CREATE TABLE x_fhmxb (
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
    yfkje REAL DEFAULT 0,
    wfkje REAL DEFAULT 0,
    toaddr VARCHAR(15) COLLATE NOCASE DEFAULT '',
    jsfs VARCHAR(10) COLLATE NOCASE DEFAULT '',
    shdw VARCHAR(15) COLLATE NOCASE DEFAULT '',
    shlxdh VARCHAR(20) COLLATE NOCASE DEFAULT '',
    fhdw VARCHAR(15) COLLATE NOCASE DEFAULT '',
    fhlxdh VARCHAR(20) COLLATE NOCASE DEFAULT '',
    cphm VARCHAR(10) COLLATE NOCASE DEFAULT '',
    czxm VARCHAR(15) COLLATE NOCASE DEFAULT '',
    lxdh VARCHAR(20) COLLATE NOCASE DEFAULT '',
    tydjh TEXT COLLATE NOCASE DEFAULT '',
    sfxz BOOLEAN DEFAULT 0,
    shf VARCHAR(10) COLLATE NOCASE DEFAULT '',
    hwzt TEXT COLLATE NOCASE
);

-- Receipts of money against waybills.
CREATE TABLE dd_hkb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    zddh TEXT COLLATE NOCASE DEFAULT '',
    sgdh TEXT COLLATE NOCASE DEFAULT '',
    qkdh TEXT COLLATE NOCASE DEFAULT '',
    zy VARCHAR(255) COLLATE NOCASE DEFAULT '',
    hkje REAL DEFAULT 0,
    djrq TIMESTAMP,
    czy VARCHAR(10) COLLATE NOCASE DEFAULT '',
    lxdh VARCHAR(20) COLLATE NOCASE DEFAULT '',
    khmc VARCHAR(15) COLLATE NOCASE DEFAULT '',
    bz TEXT COLLATE NOCASE DEFAULT '',
    bzsm TEXT COLLATE NOCASE DEFAULT '',
    khbh TEXT COLLATE NOCASE DEFAULT '',
    skfs VARCHAR(10) COLLATE NOCASE DEFAULT '',
    yfcdf VARCHAR(10) COLLATE NOCASE DEFAULT ''
);

-- Receipt summary texts learnt from saved receipts.
CREATE TABLE x_zyb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    zymc VARCHAR(255) COLLATE NOCASE DEFAULT ''
);

-- Fixed lists by kind, such as payment methods and goods units.
CREATE TABLE dd_fzb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    bz TEXT COLLATE NOCASE DEFAULT '',
    nr VARCHAR(10) COLLATE NOCASE DEFAULT ''
);

-- Customers for the customer lookup.
CREATE TABLE w_khmcb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    khmc TEXT COLLATE NOCASE DEFAULT '',
    pyzjh TEXT COLLATE NOCASE DEFAULT '',
    lxdh TEXT COLLATE NOCASE DEFAULT ''
);

-- Repair shops for the repair-shop lookup.
CREATE TABLE w_wxcmcb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    wxcmc TEXT COLLATE NOCASE DEFAULT '',
    pyzjh TEXT COLLATE NOCASE DEFAULT ''
);

-- Parts suppliers for the supplier lookup.
CREATE TABLE w_gysmcb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    gysmc TEXT COLLATE NOCASE DEFAULT ''
);

-- Vehicle trips with their income, costs and profit.
CREATE TABLE w_ysmxb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    djh TEXT COLLATE NOCASE DEFAULT '',
    cphm TEXT COLLATE NOCASE DEFAULT '',
    zhdd TEXT COLLATE NOCASE DEFAULT '',
    xhdd TEXT COLLATE NOCASE DEFAULT '',
    drqc TIMESTAMP,
    gldbs REAL DEFAULT 0,
    gls REAL DEFAULT 0,
    avgyj REAL DEFAULT 0,
    hwmc TEXT COLLATE NOCASE DEFAULT '',
    zl REAL DEFAULT 0,
    yfdj REAL DEFAULT 0,
    yfje REAL DEFAULT 0,
    zhyzje REAL DEFAULT 0,
    jzfs TEXT COLLATE NOCASE DEFAULT '',
    zsrje REAL DEFAULT 0,
    jyje REAL DEFAULT 0,
    qtxhje REAL DEFAULT 0,
    glje REAL DEFAULT 0,
    gzje REAL DEFAULT 0,
    qtzcmx TEXT COLLATE NOCASE DEFAULT '',
    zzcje REAL DEFAULT 0,
    btllje REAL DEFAULT 0,
    djrq TIMESTAMP,
    nf INTEGER DEFAULT 0,
    yf INTEGER DEFAULT 0,
    bzsm TEXT COLLATE NOCASE DEFAULT '',
    skr TEXT COLLATE NOCASE DEFAULT ''
);

-- Pay records of the drivers by plate, year and month.
CREATE TABLE w_yshzb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    djh TEXT COLLATE NOCASE DEFAULT '',
    nf INTEGER DEFAULT 0,
    yf INTEGER DEFAULT 0,
    cphm TEXT COLLATE NOCASE DEFAULT '',
    zhdd TEXT COLLATE NOCASE DEFAULT '',
    xhdd TEXT COLLATE NOCASE DEFAULT '',
    gzje REAL DEFAULT 0,
    djrq TIMESTAMP,
    qtsm TEXT COLLATE NOCASE DEFAULT ''
);

-- Return trips by category, with tons and outsourcing amounts.
CREATE TABLE w_hchzb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    zdtddjh TEXT COLLATE NOCASE DEFAULT '',
    drq TIMESTAMP,
    pcdjh TEXT COLLATE NOCASE DEFAULT '',
    cphm TEXT COLLATE NOCASE DEFAULT '',
    sjxm TEXT COLLATE NOCASE DEFAULT '',
    ksaddr TEXT COLLATE NOCASE DEFAULT '',
    jsaddr TEXT COLLATE NOCASE DEFAULT '',
    khmc TEXT COLLATE NOCASE DEFAULT '',
    tddjh TEXT COLLATE NOCASE DEFAULT '',
    sjsl REAL DEFAULT 0,
    wddj REAL DEFAULT 0,
    jsje REAL DEFAULT 0,
    wdje REAL DEFAULT 0,
    bzsm TEXT COLLATE NOCASE DEFAULT '',
    pclb TEXT COLLATE NOCASE DEFAULT ''
);

-- Goods lines of the return trips.
CREATE TABLE w_hcmxb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    zdtddjh TEXT COLLATE NOCASE DEFAULT '',
    drq TIMESTAMP,
    pcdjh TEXT COLLATE NOCASE DEFAULT '',
    wzmc TEXT COLLATE NOCASE DEFAULT '',
    jh TEXT COLLATE NOCASE DEFAULT '',
    sl REAL DEFAULT 0,
    xs REAL DEFAULT 0,
    sjsl REAL DEFAULT 0,
    bzsm TEXT COLLATE NOCASE DEFAULT ''
);

-- Vehicle repairs by plate and repair shop.
CREATE TABLE w_wxhzb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    djh TEXT COLLATE NOCASE DEFAULT '',
    drq TIMESTAMP,
    cphm TEXT COLLATE NOCASE DEFAULT '',
    wxcmc TEXT COLLATE NOCASE DEFAULT '',
    wxxm TEXT COLLATE NOCASE DEFAULT '',
    gsje REAL DEFAULT 0,
    pjje REAL DEFAULT 0,
    hjje REAL DEFAULT 0,
    bzsm TEXT COLLATE NOCASE DEFAULT ''
);

-- Parts used in vehicle repairs, by parts supplier.
CREATE TABLE w_wxmxb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    djh TEXT COLLATE NOCASE DEFAULT '',
    drq TIMESTAMP,
    cphm TEXT COLLATE NOCASE DEFAULT '',
    pjmc TEXT COLLATE NOCASE DEFAULT '',
    pjgg TEXT COLLATE NOCASE DEFAULT '',
    dw TEXT COLLATE NOCASE DEFAULT '',
    sl REAL DEFAULT 0,
    dj REAL DEFAULT 0,
    je REAL DEFAULT 0,
    gysmc TEXT COLLATE NOCASE DEFAULT '',
    bzsm TEXT COLLATE NOCASE DEFAULT ''
);

-- Reserved table, emptied by the system initialisation.
CREATE TABLE jf_dhmxb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT
);

-- Reserved table, emptied by the system initialisation.
CREATE TABLE jf_khzlb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT
);

-- Reserved table, emptied by the system initialisation.
CREATE TABLE jf_xhgmb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT
);

-- Reserved table, emptied by the system initialisation.
CREATE TABLE w_cljyxxb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT
);

-- Reserved table, emptied by the system initialisation.
CREATE TABLE w_fpb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT
);

-- Reserved table, emptied by the system initialisation.
CREATE TABLE w_hkb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT
);

-- Reserved table, emptied by the system initialisation.
CREATE TABLE w_ksaddrb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT
);

-- Reserved table, emptied by the system initialisation.
CREATE TABLE w_jsyb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT
);

-- Reserved table, emptied by the system initialisation.
CREATE TABLE w_jyzmcb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT
);

-- Reserved table, emptied by the system initialisation.
CREATE TABLE w_kczb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT
);

-- Reserved table, emptied by the system initialisation.
CREATE TABLE w_kxxb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT
);

-- Reserved table, emptied by the system initialisation.
CREATE TABLE w_pcb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT
);

-- Reserved table, emptied by the system initialisation.
CREATE TABLE w_qtkzb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT
);

-- Reserved table, emptied by the system initialisation.
CREATE TABLE w_spmcb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT
);

-- Reserved table, emptied by the system initialisation.
CREATE TABLE w_wdclxxb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT
);

-- Reserved table, emptied by the system initialisation.
CREATE TABLE w_sfxmb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT
);

-- Reserved table, emptied by the system initialisation.
CREATE TABLE x_cwhzb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT
);

-- Reserved table, emptied by the system initialisation.
CREATE TABLE x_cwmxb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT
);

-- Master lists whose writers keep one row per key.
CREATE UNIQUE INDEX ux_x_bzfsb_bzfs ON x_bzfsb (bzfs);
CREATE UNIQUE INDEX ux_x_dwmcb_bz_dwmc ON x_dwmcb (bz, dwmc);
CREATE UNIQUE INDEX ux_x_jsfsb_jsfs ON x_jsfsb (jsfs);
CREATE UNIQUE INDEX ux_x_jjfsb_jjfs ON x_jjfsb (jjfs);
CREATE UNIQUE INDEX ux_x_cxmcb_cxmc ON x_cxmcb (cxmc);
CREATE UNIQUE INDEX ux_jf_ygb_ygxm ON jf_ygb (ygxm);

-- The imports and the saves replace vehicles by plate and goods names by name and number.
CREATE INDEX ix_w_clxxb_cphm ON w_clxxb (cphm);
CREATE INDEX ix_x_hwmcb_hwmc_xhgg ON x_hwmcb (hwmc, xhgg);

-- The operator code is the login key.
CREATE UNIQUE INDEX ux_userk_dm ON userk (dm);

-- Logistics bills: one header per number, lines found by bill, date filters.
CREATE UNIQUE INDEX ux_dd_ckhzb_ddbh ON dd_ckhzb (ddbh);
CREATE INDEX ix_dd_ckhzb_drq ON dd_ckhzb (drq);
CREATE INDEX ix_dd_ckmxb_ddbh ON dd_ckmxb (ddbh);
CREATE INDEX ix_dd_ckmxb_drq ON dd_ckmxb (drq);

-- Waybills: one row per number, date filters.
CREATE UNIQUE INDEX ux_x_tyb_djh ON x_tyb (djh);
CREATE INDEX ix_x_tyb_drq ON x_tyb (drq);

-- Dispatch notes: one header per number, rows by note and by waybill, date filters.
CREATE UNIQUE INDEX ux_x_fhhzb_djh ON x_fhhzb (djh);
CREATE INDEX ix_x_fhhzb_drq ON x_fhhzb (drq);
CREATE INDEX ix_x_fhmxb_djh ON x_fhmxb (djh);
CREATE INDEX ix_x_fhmxb_tydjh ON x_fhmxb (tydjh);
CREATE INDEX ix_x_fhmxb_drq ON x_fhmxb (drq);

-- Receipts: one row per number, receipts by waybill, receipt-date filters.
CREATE UNIQUE INDEX ux_dd_hkb_zddh ON dd_hkb (zddh);
CREATE INDEX ix_dd_hkb_qkdh ON dd_hkb (qkdh);
CREATE INDEX ix_dd_hkb_djrq ON dd_hkb (djrq);
